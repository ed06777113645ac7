// PNG on libpng, read from and written to memory.
#include "platform/imaging/Codecs.h"
#include "platform/imaging/DecodeBudget.h"
#include "platform/imaging/RowReducer.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace vimbrel::imaging::detail {

namespace {

// Text and other ancillary chunks beyond this size are refused instead of buffered.
constexpr png_alloc_size_t kMaxChunk = 64 * 1024 * 1024;

// Read cursor over the input; readData keeps offset at or below in.size.
struct Source {
    Bytes in;
    size_t offset = 0;
};

// libpng's read callback. It copies the next length bytes, or calls png_error when fewer remain,
// which ends in onError's longjmp so nothing partial is copied.
void readData(png_structp png, png_bytep out, png_size_t length)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (length > source->in.size - source->offset) {
        png_error(png, "unexpected end of data");
    }
    std::memcpy(out, source->in.data + source->offset, length);
    source->offset += length;
}

// Error callback for both reading and writing. The error pointer is the QString passed at
// creation, either Reader::message or pngEncode's message. It stores the prefixed text and jumps
// back to the caller's setjmp, never returning.
void onError(png_structp png, png_const_charp message)
{
    auto *text = static_cast<QString *>(png_get_error_ptr(png));
    *text = QStringLiteral("PNG: %1").arg(QString::fromLatin1(message));
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp)
{
}

// Owns the read and info structures. The setjmp sits in the function that holds the Reader, so the
// error branch returns normally and the destructor still frees them.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source source;
    QString message;

    explicit Reader(Bytes in)
        : source { in }
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
        if (png) {
            info = png_create_info_struct(png);
            png_set_read_fn(png, &source, readData);
            // libpng refuses headers wider or taller than 0x7fffff pixels.
            png_set_user_limits(png, 0x7fffff, 0x7fffff);
            png_set_chunk_malloc_max(png, kMaxChunk);
        }
    }
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// A pHYs resolution in pixels per metre becomes dpi: 2835 times 0.0254 is about 72. Other units
// leave dpiX and dpiY as they were.
void fillParams(png_structp png, png_infop info, ImageParams &params)
{
    params.width = int(png_get_image_width(png, info));
    params.height = int(png_get_image_height(png, info));
    params.bitsPerSample = png_get_bit_depth(png, info);
    params.samplesPerPixel = png_get_channels(png, info);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
        params.dpiX = x * 0.0254;
        params.dpiY = y * 0.0254;
    }
}

} // namespace

// png_read_info stops before the pixel data, so only the header chunks are parsed.
bool pngParams(Bytes in, ImageParams &params, QString *error)
{
    Reader r(in);
    if (!r.png || !r.info) {
        return fail(error, QStringLiteral("PNG: out of memory"));
    }
    if (setjmp(png_jmpbuf(r.png))) {
        return fail(error, r.message);
    }
    png_read_info(r.png, r.info);
    fillParams(r.png, r.info, params);
    return checkSize(params.width, params.height, error);
}

// A minEdge above zero asks for a reduced picture. The transforms below turn every colour type
// into 8-bit rows of B, G, R, A bytes, which is the in-memory layout of Format_ARGB32 and
// Format_RGB32 on little-endian machines.
QImage pngDecode(Bytes in, int minEdge, QString *error)
{
    Reader r(in);
    if (!r.png || !r.info) {
        fail(error, QStringLiteral("PNG: out of memory"));
        return {};
    }
    QImage image;
    std::vector<png_bytep> rows;
    // Declared before setjmp so that a longjmp leaves no half-built object behind.
    std::optional<RowReducer> reduced;
    std::vector<std::uint32_t> rowBuffer;
    DecodeBudget::Ticket ticket;
    if (setjmp(png_jmpbuf(r.png))) {
        fail(error, r.message);
        return {};
    }
    png_read_info(r.png, r.info);
    const png_uint_32 width = png_get_image_width(r.png, r.info);
    const png_uint_32 height = png_get_image_height(r.png, r.info);
    // Palette, low-depth grey and tRNS become 8-bit RGB or RGBA, 16-bit samples drop to 8, and
    // libpng assembles the interlace passes.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    png_set_interlace_handling(r.png);
    // This is read before png_read_update_info, because a tRNS chunk becomes a real alpha channel
    // under png_set_expand.
    const bool alpha
        = (png_get_color_type(r.png, r.info) & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    if (!alpha) {
        // An opaque fourth byte makes every layout 4 bytes a pixel.
        png_set_filler(r.png, 0xff, PNG_FILLER_AFTER);
    }
    png_read_update_info(r.png, r.info);
    // Any layout that these transforms do not bring to 4 bytes a pixel is refused.
    if (png_get_rowbytes(r.png, r.info) != size_t(width) * 4) {
        fail(error, QStringLiteral("PNG: unsupported pixel layout"));
        return {};
    }
    const QSize target = RowReducer::targetSize(QSize(int(width), int(height)), minEdge);
    const bool interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    if (target != QSize(int(width), int(height)) && !interlaced) {
        // Row by row into the reduced picture: the full-size one is never made.
        reduced.emplace(QSize(int(width), int(height)), target, alpha);
        if (!reduced->isValid()) {
            fail(error,
                QStringLiteral("Not enough memory for a picture of %1 x %2").arg(target.width()).arg(target.height()));
            return {};
        }
        // One 32-bit word per pixel, matching the 4-byte rows.
        rowBuffer.resize(width);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(r.png, reinterpret_cast<png_bytep>(rowBuffer.data()), nullptr);
            reduced->addRow(rowBuffer.data());
        }
        return reduced->result();
    }
    // The budget is asked for the full-size bytes; 4000 x 3000 gives 48,000,000. The ticket lives
    // until the function returns.
    if (minEdge > 0) {
        // Only an interlaced picture is read whole for a thumbnail.
        ticket = DecodeBudget::instance().acquire(std::int64_t(width) * height * 4);
    }
    image = allocate(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, error);
    if (image.isNull()) {
        return {};
    }
    // The row pointers go into the QImage's scanlines, so libpng writes the pixels straight into
    // the picture.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = image.scanLine(int(y));
    }
    png_read_image(r.png, rows.data());
    png_uint_32 x = 0, yRes = 0;
    int unit = 0;
    // The resolution is kept in metres as stored, clamped to the int range.
    if (png_get_pHYs(r.png, r.info, &x, &yRes, &unit) && unit == PNG_RESOLUTION_METER) {
        image.setDotsPerMeterX(int(std::min<png_uint_32>(x, 0x7fffffff)));
        image.setDotsPerMeterY(int(std::min<png_uint_32>(yRes, 0x7fffffff)));
    }
    if (interlaced && minEdge > 0) {
        // Interlaced rows come in passes over the whole picture: it is reduced once complete.
        return reduceImage(image, target);
    }
    return image;
}

namespace {

// Write callback: appends to the QByteArray given as the io pointer, so the encoded bytes follow
// whatever out already held.
void writeData(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushData(png_structp)
{
}

} // namespace

// Writes 8-bit RGB, or RGBA when the source has an alpha channel, non-interlaced, from ARGB32 or
// RGB32 rows. png_set_bgr and png_set_filler make libpng take the QImage's B, G, R, A bytes
// directly, dropping the fourth byte for RGB.
bool pngEncode(const QImage &source, QByteArray &out, QString *error)
{
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QString message;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return fail(error, QStringLiteral("PNG: out of memory"));
    }
    // On error both structures are freed; out keeps whatever had been appended before the failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail(error, message);
    }
    png_set_write_fn(png, &out, writeData, flushData);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
        alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    // The resolution goes out as a pHYs chunk only when both axes have one.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        png_set_pHYs(
            png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    png_set_bgr(png);
    if (!alpha) {
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    for (int y = 0; y < image.height(); ++y) {
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace vimbrel::imaging::detail
