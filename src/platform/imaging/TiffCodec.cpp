// TIFF on libtiff through an in-memory client, and raw CCITT G3 fax data wrapped as a one-strip TIFF so
// that libtiff's fax codec decodes it.
#include "platform/imaging/Codecs.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <vector>

namespace vimbrel::imaging::detail {

namespace {

// No single libtiff buffer (strip, tile, directory) may exceed this.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(512) * 1024 * 1024;
// Every fax row is decoded as this many pixels, which is 216 bytes.
constexpr int kFaxWidth = 1728;

// A memory file: read-only over a view, or growing into a byte array when `out` is set.
struct MemoryFile {
    Bytes in;
    QByteArray *out = nullptr;
    // May point past the end after a seek; reads there return nothing, and writes fill the gap
    // with zeros.
    std::uint64_t position = 0;

    const std::uint8_t *data() const
    {
        return out ? reinterpret_cast<const std::uint8_t *>(out->constData()) : in.data;
    }
    std::uint64_t size() const { return out ? std::uint64_t(out->size()) : in.size; }
};

// Copies no more than the bytes left after position and returns the number copied, or 0 at or past
// the end.
tmsize_t readProc(thandle_t handle, void *buffer, tmsize_t length)
{
    auto *file = static_cast<MemoryFile *>(handle);
    if (length <= 0 || file->position >= file->size()) {
        return 0;
    }
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(length), file->size() - file->position);
    std::memcpy(buffer, file->data() + file->position, size_t(n));
    file->position += n;
    return tmsize_t(n);
}

// Writes fail on a read-only file. The array grows as needed, with zero bytes filling any gap left
// by an earlier seek past the end.
tmsize_t writeProc(thandle_t handle, void *buffer, tmsize_t length)
{
    auto *file = static_cast<MemoryFile *>(handle);
    if (!file->out || length < 0) {
        return 0;
    }
    const std::uint64_t end = file->position + std::uint64_t(length);
    if (end > std::uint64_t(file->out->size())) {
        file->out->resize(qsizetype(end), '\0');
    }
    std::memcpy(file->out->data() + file->position, buffer, size_t(length));
    file->position = end;
    return length;
}

// SEEK_SET counts from 0, SEEK_CUR from position and SEEK_END from the size; any target beyond
// 2^40 bytes is refused with -1.
toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto *file = static_cast<MemoryFile *>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) {
        base = file->position;
    } else if (whence == SEEK_END) {
        base = file->size();
    }
    const std::uint64_t target = base + offset;
    if (target > (std::uint64_t(1) << 40)) {
        return toff_t(-1);
    }
    file->position = target;
    return file->position;
}

// The memory belongs to the caller, so closing releases nothing.
int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return static_cast<MemoryFile *>(handle)->size();
}

// Returning 0 reports that no mapping is available; readers are opened with "rm", which already
// turns mapping off.
int mapProc(thandle_t, void **, toff_t *)
{
    return 0;
}

void unmapProc(thandle_t, void *, toff_t)
{
}

// Keeps only the first error, truncated to 512 characters, since later errors usually follow from
// it. Returning 1 marks the error as handled.
int onError(TIFF *, void *user, const char *module, const char *format, va_list args)
{
    auto *message = static_cast<QString *>(user);
    if (message->isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        *message = QStringLiteral("TIFF: %1%2")
                       .arg(module ? QString::fromLatin1(module) + QStringLiteral(": ") : QString(),
                           QString::fromLatin1(text));
    }
    return 1;
}

int onWarning(TIFF *, void *, const char *, const char *, va_list)
{
    // Warnings are dropped.
    return 1;
}

// An open TIFF with its memory file and the first error message.
struct Handle {
    MemoryFile file;
    QString message;
    TIFF *tif = nullptr;

    // tif stays null when opening fails, with message holding libtiff's reason. libtiff keeps
    // pointers to file and message, so the Handle must stay where it was built while tif is open.
    // The options are freed right after the open.
    Handle(Bytes in, QByteArray *out)
        : file { in, out }
    {
        TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
        TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &message);
        TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, nullptr);
        tif = TIFFClientOpenExt("memory", out ? "w" : "rm", &file, readProc, writeProc, seekProc, closeProc, sizeProc,
            mapProc, unmapProc, options);
        TIFFOpenOptionsFree(options);
    }
    ~Handle() { close(); }
    // For a writer, TIFFClose flushes the last data into the array, so the output is only complete
    // after close; the destructor calls it for every early return.
    void close()
    {
        if (tif) {
            TIFFClose(tif);
            tif = nullptr;
        }
    }
    QString error(const QString &fallback) const
    {
        return message.isEmpty() ? QStringLiteral("TIFF: ") + fallback : message;
    }
};

// Fills the parameters from the current directory, using libtiff's defaults where a tag is
// missing.
void fillParams(TIFF *tif, ImageParams &params)
{
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 1, samples = 1, unit = RESUNIT_INCH, orientation = 0;
    float xres = 0, yres = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    params.width = int(std::min<std::uint32_t>(width, INT32_MAX));
    params.height = int(std::min<std::uint32_t>(height, INT32_MAX));
    params.bitsPerSample = bits;
    params.samplesPerPixel = samples;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) && xres > 0
        && yres > 0 && unit != RESUNIT_NONE) {
        // A centimetre unit is converted to inches: 118.11 dots per centimetre gives 300 dpi.
        // Without a unit, no resolution is reported.
        const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        params.dpiX = xres * factor;
        params.dpiY = yres * factor;
    }
    toff_t exifOffset = 0;
    // Only whether the EXIF directory tag is present is recorded; the offset is not used.
    params.hasExif = TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifOffset) != 0;
    if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation) && orientation >= 1 && orientation <= 8) {
        params.orientation = orientation;
    }
}

// Reads the whole current directory through libtiff's RGBA interface, which handles every layout
// TIFFRGBAImageOK accepts.
QImage decodeOpen(Handle &h, QString *error)
{
    std::uint32_t width = 0, height = 0;
    std::uint16_t extra = 0, orientation = ORIENTATION_TOPLEFT;
    std::uint16_t *extraTypes = nullptr;
    TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_ORIENTATION, &orientation);
    if (!checkSize(width, height, error)) {
        return {};
    }
    char reason[1024] = {};
    if (!TIFFRGBAImageOK(h.tif, reason)) {
        fail(error, QStringLiteral("TIFF: %1").arg(QString::fromLatin1(reason)));
        return {};
    }
    const bool alpha = TIFFGetField(h.tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes) && extra > 0;
    // libtiff's RGBA interface hands out premultiplied alpha.
    QImage image
        = allocate(int(width), int(height), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, error);
    if (image.isNull()) {
        return {};
    }
    // Pixels stay in stored order: asking for the file's own orientation makes libtiff flip nothing.
    auto *raster = reinterpret_cast<std::uint32_t *>(image.bits());
    if (!TIFFReadRGBAImageOriented(
            h.tif, width, height, raster, orientation < 1 || orientation > 8 ? ORIENTATION_TOPLEFT : orientation, 1)) {
        fail(error, h.error(QStringLiteral("cannot decode the picture")));
        return {};
    }
    const size_t count = size_t(width) * height;
    // libtiff packs red in the low byte, but QImage wants it in bits 16 to 23, so bytes 0 and 2
    // are swapped: opaque red 0xff0000ff becomes 0xffff0000.
    for (size_t i = 0; i < count; ++i) {
        const std::uint32_t v = raster[i];
        raster[i] = (v & 0xff00ff00u) | ((v & 0xffu) << 16) | ((v >> 16) & 0xffu);
    }
    float xres = 0, yres = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (TIFFGetField(h.tif, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(h.tif, TIFFTAG_YRESOLUTION, &yres) && xres > 0
        && yres > 0 && xres < 1e6 && yres < 1e6 && unit != RESUNIT_NONE) {
        // Converts per centimetre or per inch into dots per metre: 300 dpi gives qRound(300 /
        // 0.0254) = 11811. Values of 1e6 or more are ignored.
        const double perMeter = unit == RESUNIT_CENTIMETER ? 100.0 : 1 / 0.0254;
        image.setDotsPerMeterX(qRound(xres * perMeter));
        image.setDotsPerMeterY(qRound(yres * perMeter));
    }
    return image;
}

} // namespace

bool tiffParams(Bytes in, ImageParams &params, QString *error)
{
    Handle h(in, nullptr);
    if (!h.tif) {
        return fail(error, h.error(QStringLiteral("cannot open")));
    }
    fillParams(h.tif, params);
    return checkSize(params.width, params.height, error);
}

QImage tiffDecode(Bytes in, QString *error)
{
    Handle h(in, nullptr);
    if (!h.tif) {
        fail(error, h.error(QStringLiteral("cannot open")));
        return {};
    }
    return decodeOpen(h, error);
}

bool tiffEncode(const QImage &source, QByteArray &out, QString *error)
{
    const bool alpha = source.hasAlphaChannel();
    // Straight RGBA8888 and RGB888 bytes match TIFF's 8-bit contiguous RGB(A) with unassociated
    // alpha, so rows can be written as they are.
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    out.clear();
    Handle h({}, &out);
    if (!h.tif) {
        return fail(error, h.error(QStringLiteral("cannot create")));
    }
    TIFFSetField(h.tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(image.width()));
    TIFFSetField(h.tif, TIFFTAG_IMAGELENGTH, std::uint32_t(image.height()));
    TIFFSetField(h.tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(h.tif, TIFFTAG_SAMPLESPERPIXEL, alpha ? 4 : 3);
    TIFFSetField(h.tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(h.tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(h.tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // LZW with horizontal differencing; rows must be written in order, as the loop below does.
    TIFFSetField(h.tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(h.tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (alpha) {
        const std::uint16_t types[1] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField(h.tif, TIFFTAG_EXTRASAMPLES, 1, types);
    }
    // Dots per metre become dots per inch: 11811 * 0.0254 gives 300.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        TIFFSetField(h.tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(h.tif, TIFFTAG_XRESOLUTION, float(image.dotsPerMeterX() * 0.0254));
        TIFFSetField(h.tif, TIFFTAG_YRESOLUTION, float(image.dotsPerMeterY() * 0.0254));
    }
    TIFFSetField(h.tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(h.tif, 0));
    for (int y = 0; y < image.height(); ++y) {
        if (TIFFWriteScanline(h.tif, const_cast<uchar *>(image.constScanLine(y)), std::uint32_t(y), 0) < 0) {
            return fail(error, h.error(QStringLiteral("cannot write")));
        }
    }
    if (!TIFFWriteDirectory(h.tif)) {
        return fail(error, h.error(QStringLiteral("cannot write the directory")));
    }
    // The data reaches out only when the file is closed; an early failure return leaves the
    // closing to the destructor.
    h.close();
    return true;
}

namespace {

// One guess at how the raw G3 data is coded: its bit order and its 1D or 2D option.
struct FaxVariant {
    std::uint16_t fillOrder;
    std::uint32_t options;
};

// Wraps raw G3 data as a single-strip TIFF of `rows` rows in memory.
QByteArray wrapFax(Bytes in, const FaxVariant &variant, std::uint32_t rows, bool fine)
{
    QByteArray out;
    Handle h({}, &out);
    if (!h.tif) {
        return {};
    }
    TIFFSetField(h.tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(kFaxWidth));
    TIFFSetField(h.tif, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(h.tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(h.tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    // MINISWHITE makes 1 bits black, which faxImage relies on when it unpacks the rows.
    TIFFSetField(h.tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(h.tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(h.tif, TIFFTAG_GROUP3OPTIONS, variant.options);
    TIFFSetField(h.tif, TIFFTAG_FILLORDER, variant.fillOrder);
    TIFFSetField(h.tif, TIFFTAG_ROWSPERSTRIP, rows);
    TIFFSetField(h.tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(h.tif, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(h.tif, TIFFTAG_YRESOLUTION, fine ? 196.0f : 98.0f);
    // The whole input becomes strip 0 unchanged; only the tags describe how it is coded.
    if (TIFFWriteRawStrip(h.tif, 0, const_cast<std::uint8_t *>(in.data), tmsize_t(in.size)) < 0
        || !TIFFWriteDirectory(h.tif)) {
        return {};
    }
    h.close();
    return out;
}

// Decodes rows until the data ends or breaks; returns the rows decoded (each kFaxWidth/8 bytes) and
// stops after `maxRows`.
std::vector<std::uint8_t> decodeFaxRows(
    Bytes in, const FaxVariant &variant, bool fine, std::uint32_t maxRows, std::uint32_t *rows)
{
    *rows = 0;
    std::vector<std::uint8_t> pixels;
    // A coded row takes at least one end-of-line code of 12 bits.
    const std::uint32_t bound = std::uint32_t(std::min<std::uint64_t>(in.size * 8 / 12 + 1, 65535));
    // The strip claims bound rows, which is enough for any data that fits in the input: 3000 bytes
    // gives 24000 / 12 + 1 = 2001 rows, and the count is capped at 65535.
    const QByteArray wrapped = wrapFax(in, variant, bound, fine);
    if (wrapped.isEmpty()) {
        return pixels;
    }
    Handle h({ reinterpret_cast<const std::uint8_t *>(wrapped.constData()), size_t(wrapped.size()) }, nullptr);
    if (!h.tif) {
        return pixels;
    }
    const size_t rowBytes = kFaxWidth / 8;
    // The buffer holds more than a scanline; only the first 216 bytes of each row are kept.
    std::vector<std::uint8_t> row(size_t(TIFFScanlineSize(h.tif)) + rowBytes);
    for (std::uint32_t y = 0; y < std::min(bound, maxRows); ++y) {
        // Decoding stops at the first read failure or the first libtiff error, so *rows counts
        // only the rows decoded before the data broke.
        if (TIFFReadScanline(h.tif, row.data(), y, 0) < 0 || !h.message.isEmpty()) {
            break;
        }
        pixels.insert(pixels.end(), row.begin(), row.begin() + std::ptrdiff_t(rowBytes));
        ++*rows;
    }
    return pixels;
}

// The coding that decodes the most of the first rows: either bit order, one- or two-dimensional.
bool chooseFaxVariant(Bytes in, bool fine, FaxVariant &chosen)
{
    // Each variant decodes at most 32 rows; the one with the most rows wins, and a tie keeps the
    // earlier entry because the comparison is strict.
    const FaxVariant variants[] = { { FILLORDER_MSB2LSB, 0 }, { FILLORDER_LSB2MSB, 0 },
        { FILLORDER_MSB2LSB, GROUP3OPT_2DENCODING }, { FILLORDER_LSB2MSB, GROUP3OPT_2DENCODING } };
    std::uint32_t best = 0;
    for (const FaxVariant &variant : variants) {
        std::uint32_t rows = 0;
        decodeFaxRows(in, variant, fine, 32, &rows);
        if (rows > best) {
            best = rows;
            chosen = variant;
        }
    }
    // False when no variant decodes a single row; chosen is then left as it was.
    return best > 0;
}

QImage faxImage(Bytes in, bool fine, QString *error)
{
    // Fewer than 4 bytes are refused before any decoding is tried.
    if (in.size < 4) {
        fail(error, QStringLiteral("FAX: the file is too short"));
        return {};
    }
    FaxVariant variant {};
    if (!chooseFaxVariant(in, fine, variant)) {
        fail(error, QStringLiteral("FAX: no decodable G3 data"));
        return {};
    }
    std::uint32_t rows = 0;
    // The full decode reruns the chosen variant from the start, up to 65535 rows.
    const std::vector<std::uint8_t> pixels = decodeFaxRows(in, variant, fine, 65535, &rows);
    QImage image = allocate(kFaxWidth, int(rows), QImage::Format_RGB32, error);
    if (image.isNull()) {
        return {};
    }
    const size_t rowBytes = kFaxWidth / 8;
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t *bits = pixels.data() + y * rowBytes;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (int x = 0; x < kFaxWidth; ++x) {
            // Bits are unpacked most significant first, so bit 7 of each byte is the leftmost
            // pixel; set bits are black.
            line[x] = (bits[x / 8] >> (7 - x % 8)) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    // 204 dpi becomes about 8031 dots per metre; the vertical value is 196 dpi for fine and 98 dpi
    // otherwise.
    image.setDotsPerMeterX(qRound(204 / 0.0254));
    image.setDotsPerMeterY(qRound((fine ? 196 : 98) / 0.0254));
    return image;
}

} // namespace

// Parameters come from a full decode, so a picture that cannot be decoded has no parameters
// either.
bool faxParams(Bytes in, bool fine, ImageParams &params, QString *error)
{
    // The height of raw G3 data is only known by decoding it; a page is small.
    const QImage image = faxImage(in, fine, error);
    if (image.isNull()) {
        return false;
    }
    params.width = image.width();
    params.height = image.height();
    params.bitsPerSample = 1;
    params.samplesPerPixel = 1;
    params.dpiX = 204;
    params.dpiY = fine ? 196 : 98;
    return true;
}

QImage faxDecode(Bytes in, bool fine, QString *error)
{
    return faxImage(in, fine, error);
}

} // namespace vimbrel::imaging::detail
