/*
 * Routes picture reading and writing by format. detectFormat chooses a format from the first bytes
 * and the file extension; paramsOf and decodeBytes pass the bytes to the matching detail reader,
 * and encodeFor to the matching writer. Files are read into memory by FileBytes, whole or only
 * their head, and smaller files reuse one buffer per thread. Thumbnails of formats that decode
 * only the whole picture hold a DecodeBudget ticket of 4 bytes per pixel while they are decoded
 * and reduced by RowReducer, and every result is converted to RGB32 or ARGB32. The process-wide
 * pixel limit used by checkSize and the full picture size stored as a thumbnail's text are kept
 * here too.
 */
#include "platform/imaging/Imaging.h"

#include "platform/imaging/Codecs.h"
#include "platform/imaging/DecodeBudget.h"
#include "platform/imaging/RowReducer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <malloc.h>
#include <cstring>
#include <vector>

namespace vimbrel::imaging {

namespace {

// 256 megapixels: 1 GiB as RGB32, beyond any camera or scanner picture the program is meant for.
constexpr std::int64_t kDefaultPixelLimit = std::int64_t(1) << 28;
// Atomic because decoding threads read it; relaxed since no other data depends on its order.
std::atomic<std::int64_t> g_pixelLimit { kDefaultPixelLimit };

// Camera RAW extensions LibRaw reads.
const char *const kRawExtensions[]
    = { "3FR", "ARI", "ARW", "BAY", "CR2", "CR3", "CRW", "DCR", "DCS", "DNG", "ERF", "FFF", "IIQ", "K25", "KDC", "MDC",
          "MEF", "MOS", "MRW", "NEF", "NRW", "ORF", "PEF", "RAF", "RAW", "RW2", "RWL", "SR2", "SRF", "SRW", "X3F" };

// Maps an upper-case extension to the format it names.
struct ExtensionFormat {
    const char *extension;
    Format format;
};

// The 28 picture extensions, in the order the file-type table lists them.
const ExtensionFormat kPictureExtensions[] = { { "BMP", Format::Bmp }, { "JPG", Format::Jpeg },
    { "JPEG", Format::Jpeg }, { "PNG", Format::Png }, { "GIF", Format::Gif }, { "TIF", Format::Tiff },
    { "TIFF", Format::Tiff }, { "TGA", Format::Tga }, { "PCX", Format::Pcx }, { "FAX", Format::Fax },
    { "G3N", Format::Fax }, { "G3F", Format::Fax }, { "JPE", Format::Jpeg }, { "DIB", Format::Bmp },
    { "RLE", Format::Bmp }, { "TARGA", Format::Tga }, { "VDA", Format::Tga }, { "ICB", Format::Tga },
    { "VST", Format::Tga }, { "PIX", Format::Tga }, { "PXM", Format::Pnm }, { "PPM", Format::Pnm },
    { "PGM", Format::Pnm }, { "PBM", Format::Pnm }, { "JP2", Format::Jpeg2000 }, { "J2K", Format::Jpeg2000 },
    { "JPC", Format::Jpeg2000 }, { "J2C", Format::Jpeg2000 } };

// The text after the last dot, upper-cased: "a.tar.gz" gives "GZ", a name without a dot gives an
// empty string.
QString upperExtension(const QString &path)
{
    return QFileInfo(path).suffix().toUpper();
}

// Picture extensions are tried before RAW ones; the comparison is case-sensitive, so the caller
// passes upper case.
Format formatOfExtension(const QString &ext)
{
    for (const auto &entry : kPictureExtensions) {
        if (ext == QLatin1String(entry.extension)) {
            return entry.format;
        }
    }
    for (const char *raw : kRawExtensions) {
        if (ext == QLatin1String(raw)) {
            return Format::Raw;
        }
    }
    return Format::Unknown;
}

// Takes an explicit length because the magic numbers may contain NUL bytes, as "II*\0" does.
bool startsWith(const QByteArray &head, const char *magic, int length)
{
    return head.size() >= length && std::memcmp(head.constData(), magic, size_t(length)) == 0;
}

// A whole file read into memory. Not mapped: a file cut short by another process while mapped would kill the
// reader with SIGBUS. Files up to kReusedBufferSize go into a buffer each thread keeps, since fresh big
// buffers page-fault slowly; one FileBytes at a time per thread.
constexpr qint64 kReusedBufferSize = 16 * 1024 * 1024;

// Kept by its thread between reads; a second FileBytes opened on the same thread would resize it
// under the first one's view.
thread_local std::vector<std::uint8_t> t_reused;

// Owns or borrows the bytes of one file read; bytes() and head() point into its buffer and are
// valid only while it lives and the thread buffer is not reused.
class FileBytes {
public:
    // Reads the file, or only its first `limit` bytes when limit > 0.
    bool open(const QString &path, QString *error, qint64 limit = 0)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return detail::fail(error, QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
        }
        // A size of zero or less, as for some special files, counts as empty.
        const qint64 fileSize = file.size();
        if (fileSize <= 0) {
            return detail::fail(error, QStringLiteral("%1 is empty").arg(path));
        }
        const qint64 size = limit > 0 ? std::min(limit, fileSize) : fileSize;
        // Tells the caller whether the limit covered the whole file or only its head.
        m_complete = size == fileSize;
        // Larger files get a buffer of their own, freed with the FileBytes.
        std::vector<std::uint8_t> &buffer = size <= kReusedBufferSize ? t_reused : m_own;
        buffer.resize(size_t(size));
        qint64 done = 0;
        while (done < size) {
            const qint64 n = file.read(reinterpret_cast<char *>(buffer.data()) + done, size - done);
            if (n < 0) {
                return detail::fail(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
            }
            if (n == 0) {
                break; // the file shrank since its size was taken
            }
            done += n;
        }
        if (done == 0) {
            return detail::fail(error, QStringLiteral("%1 is empty").arg(path));
        }
        // The view covers only what was read, which is less than size when the file shrank.
        m_bytes = { buffer.data(), size_t(done) };
        return true;
    }
    detail::Bytes bytes() const { return m_bytes; }
    bool complete() const { return m_complete; }
    // Up to the first 64 bytes, enough for every magic number detectFormat tests, without a copy.
    QByteArray head() const
    {
        return QByteArray::fromRawData(
            reinterpret_cast<const char *>(m_bytes.data), qsizetype(std::min<size_t>(m_bytes.size, 64)));
    }

private:
    std::vector<std::uint8_t> m_own;
    detail::Bytes m_bytes;
    bool m_complete = false;
};

// What the parameter reader reads first: the headers of JPEG (with a full APP1), PNG, GIF, BMP, TGA, PCX and
// PNM lie within it; TIFF, JPEG 2000 and fax are read whole, camera RAW by LibRaw from the file.
constexpr qint64 kHeadBytes = 256 * 1024;

// A view into the array's storage, valid while the array lives unchanged.
detail::Bytes bytesOf(const QByteArray &data)
{
    return { reinterpret_cast<const std::uint8_t *>(data.constData()), size_t(data.size()) };
}

// G3F files use the fine vertical resolution; other fax extensions use the normal one.
bool isFine(const QString &nameHint)
{
    return upperExtension(nameHint) == QLatin1String("G3F");
}

// Resets params, detects the format and calls that format's header reader; on failure only the
// format is kept, so the caller still learns which format was tried.
bool paramsOf(detail::Bytes in, const QByteArray &head, const QString &nameHint, ImageParams &params, QString *error)
{
    params = ImageParams {};
    params.format = detectFormat(head, nameHint);
    bool ok = false;
    switch (params.format) {
    case Format::Bmp:
        ok = detail::bmpParams(in, params, error);
        break;
    case Format::Jpeg:
        ok = detail::jpegParams(in, params, error);
        break;
    case Format::Png:
        ok = detail::pngParams(in, params, error);
        break;
    case Format::Gif:
        ok = detail::gifParams(in, params, error);
        break;
    case Format::Tiff:
        ok = detail::tiffParams(in, params, error);
        break;
    case Format::Fax:
        ok = detail::faxParams(in, isFine(nameHint), params, error);
        break;
    case Format::Tga:
        ok = detail::tgaParams(in, params, error);
        break;
    case Format::Pcx:
        ok = detail::pcxParams(in, params, error);
        break;
    case Format::Pnm:
        ok = detail::pnmParams(in, params, error);
        break;
    case Format::Jpeg2000:
        ok = detail::jp2Params(in, params, error);
        break;
    case Format::Raw:
        ok = detail::rawParams(in, params, error);
        if (!ok && (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4))) {
            // A TIFF-based file that LibRaw does not take is still a TIFF.
            params.format = Format::Tiff;
            ok = detail::tiffParams(in, params, error);
        }
        break;
    case Format::Unknown:
        ok = detail::fail(error, QStringLiteral("Unknown picture format"));
        break;
    }
    // A reader may fill some fields before it fails; these are cleared.
    if (!ok) {
        const Format format = params.format;
        params = ImageParams {};
        params.format = format;
    }
    return ok;
}

// A null image passes through; others become ARGB32 when they have an alpha channel and RGB32 when
// not, converted only when not already in that format.
QImage normalised(QImage image)
{
    if (image.isNull()) {
        return image;
    }
    const QImage::Format target = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != target) {
        image.convertTo(target);
    }
    return image;
}

// Headers are read only when the full size is asked for or a thumbnail needs the pixel count for
// its budget; a plain load leaves header errors to the decoder.
QImage decodeBytes(
    detail::Bytes in, const QByteArray &head, const QString &nameHint, int minEdge, QSize *fullSize, QString *error)
{
    Format format = detectFormat(head, nameHint);
    ImageParams params;
    if (fullSize || minEdge > 0) {
        if (!paramsOf(in, head, nameHint, params, error)) {
            if (fullSize) {
                *fullSize = QSize();
            }
            return {};
        }
        if (fullSize) {
            *fullSize = QSize(params.width, params.height);
        }
        // The format from the headers wins, since a RAW file LibRaw rejects is read as TIFF.
        format = params.format;
    }
    // A thumbnail from a reader that can only give the whole picture holds that picture while it is reduced: such
    // decodes share a memory budget. JPEG and PNG reduce as they read and count their own big buffers; JPEG 2000
    // decodes a reduced level and camera RAW files their preview.
    DecodeBudget::Ticket ticket;
    const bool wholePicture
        = format != Format::Jpeg && format != Format::Png && format != Format::Jpeg2000 && format != Format::Raw;
    if (minEdge > 0 && wholePicture) {
        // Width x height x 4 bytes: a 4000 x 3000 picture asks for 48,000,000 bytes, over
        // kSmallDecode, so it is counted. The ticket is held until return, covering the reduction
        // too.
        ticket = DecodeBudget::instance().acquire(std::int64_t(params.width) * params.height * 4);
    }
    QImage image;
    switch (format) {
    case Format::Bmp:
        image = detail::bmpDecode(in, error);
        break;
    case Format::Jpeg:
        image = detail::jpegDecode(in, minEdge, error);
        break;
    case Format::Png:
        image = detail::pngDecode(in, minEdge, error);
        break;
    case Format::Gif:
        image = detail::gifDecode(in, error);
        break;
    case Format::Tiff:
        image = detail::tiffDecode(in, error);
        break;
    case Format::Fax:
        image = detail::faxDecode(in, isFine(nameHint), error);
        break;
    case Format::Tga:
        image = detail::tgaDecode(in, error);
        break;
    case Format::Pcx:
        image = detail::pcxDecode(in, error);
        break;
    case Format::Pnm:
        image = detail::pnmDecode(in, error);
        break;
    case Format::Jpeg2000:
        image = detail::jp2Decode(in, minEdge, error);
        break;
    case Format::Raw:
        image = detail::rawDecode(in, minEdge, error);
        // The same TIFF fallback as in paramsOf, for decodes that skipped it there.
        if (image.isNull() && (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4))) {
            image = detail::tiffDecode(in, error);
        }
        break;
    case Format::Unknown:
        detail::fail(error, QStringLiteral("Unknown picture format"));
        break;
    }
    if (minEdge > 0 && wholePicture) {
        // Only whole-picture readers need reducing here; the others already returned a picture
        // near minEdge.
        image = detail::reduceImage(image, detail::RowReducer::targetSize(image.size(), minEdge));
    }
    return normalised(std::move(image));
}

} // namespace

namespace detail {

bool fail(QString *error, const QString &message)
{
    if (error) {
        *error = message;
    }
    return false;
}

// Each edge is capped at 0x7fffff before multiplying, so the 64-bit product cannot overflow. With
// the default limit of 268,435,456 pixels, 20000 x 20000 = 400,000,000 fails.
bool checkSize(std::int64_t width, std::int64_t height, QString *error)
{
    if (width <= 0 || height <= 0) {
        return fail(error, QStringLiteral("The picture has no pixels (%1 x %2)").arg(width).arg(height));
    }
    if (width > 0x7fffff || height > 0x7fffff || width * height > pixelLimit()) {
        return fail(error, QStringLiteral("The picture is too big (%1 x %2)").arg(width).arg(height));
    }
    return true;
}

QImage allocate(int width, int height, QImage::Format format, QString *error)
{
    if (!checkSize(width, height, error)) {
        return {};
    }
    QImage image(width, height, format);
    // QImage gives a null image when its buffer cannot be allocated.
    if (image.isNull()) {
        fail(error, QStringLiteral("Not enough memory for a picture of %1 x %2").arg(width).arg(height));
    }
    return image;
}

} // namespace detail

QString formatName(Format format)
{
    switch (format) {
    case Format::Bmp:
        return QStringLiteral("BMP");
    case Format::Jpeg:
        return QStringLiteral("JPEG");
    case Format::Png:
        return QStringLiteral("PNG");
    case Format::Gif:
        return QStringLiteral("GIF");
    case Format::Tiff:
        return QStringLiteral("TIFF");
    case Format::Fax:
        return QStringLiteral("FAX");
    case Format::Tga:
        return QStringLiteral("TGA");
    case Format::Pcx:
        return QStringLiteral("PCX");
    case Format::Pnm:
        return QStringLiteral("PNM");
    case Format::Jpeg2000:
        return QStringLiteral("JPEG2000");
    case Format::Raw:
        return QStringLiteral("RAW");
    case Format::Unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

Format detectFileFormat(const QString &path)
{
    QFile file(path);
    // An unopenable file gives an empty head, leaving the extension to decide.
    return detectFormat(file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray(), path);
}

// Magic numbers win over the extension, with two exceptions: TIFF magic in a file with a RAW
// extension is RAW, and the PCX test is skipped for TGA extensions. With no known magic the
// extension alone decides.
Format detectFormat(const QByteArray &head, const QString &path)
{
    const QString ext = upperExtension(path);
    const Format byExtension = formatOfExtension(ext);
    if (startsWith(head, "\xff\xd8\xff", 3)) {
        return Format::Jpeg;
    }
    if (startsWith(head, "\x89PNG\r\n\x1a\n", 8)) {
        return Format::Png;
    }
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6)) {
        return Format::Gif;
    }
    // A BMP needs 18 bytes so that its header size field can be read.
    if (startsWith(head, "BM", 2) && head.size() >= 18) {
        return Format::Bmp;
    }
    // Little- and big-endian TIFF, classic and BigTIFF.
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4) || startsWith(head, "II+\0", 4)
        || startsWith(head, "MM\0+", 4)) {
        return byExtension == Format::Raw ? Format::Raw : Format::Tiff;
    }
    if (startsWith(head, "\0\0\0\x0cjP  \r\n\x87\n", 12) || startsWith(head, "\xff\x4f\xff\x51", 4)) {
        return Format::Jpeg2000;
    }
    // Camera RAW containers that have their own leading signatures.
    if (startsWith(head, "FUJIFILM", 8) || startsWith(head, "IIRO", 4) || startsWith(head, "IIRS", 4)
        || startsWith(head, "IIU\0", 4) || (head.size() >= 14 && head.mid(6, 8) == "HEAPCCDR")) {
        return Format::Raw;
    }
    // 'P' and a digit from 1 to 6, then whitespace or a comment sign.
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6'
        && QByteArrayView(" \t\r\n#").contains(head[2])) {
        return Format::Pnm;
    }
    // PCX has no magic string, so its header is tested field by field: marker byte 0x0a, version
    // up to 5, encoding up to 1, and 1, 2, 4 or 8 bits per pixel.
    if (head.size() >= 4 && head[0] == '\x0a' && uchar(head[1]) <= 5 && uchar(head[2]) <= 1
        && QByteArrayView("\x01\x02\x04\x08", 4).contains(head[3]) && byExtension != Format::Tga) {
        return Format::Pcx;
    }
    return byExtension;
}

const QStringList &readableExtensions()
{
    // Built once: the picture extensions in table order, then the RAW ones, all upper case.
    static const QStringList list = [] {
        QStringList result;
        for (const auto &entry : kPictureExtensions) {
            result << QLatin1String(entry.extension);
        }
        for (const char *raw : kRawExtensions) {
            result << QLatin1String(raw);
        }
        return result;
    }();
    return list;
}

bool isReadableExtension(const QString &extension)
{
    // Takes the extension with or without a leading dot and in any case; an empty one is never
    // readable.
    QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    return !ext.isEmpty() && formatOfExtension(ext.toUpper()) != Format::Unknown;
}

bool canRead(const QString &path)
{
    return isReadableExtension(upperExtension(path));
}

// Reads at most kHeadBytes first. RAW files go to LibRaw on the file itself; if LibRaw refuses
// them, the bytes already read are tried.
bool readParams(const QString &path, ImageParams &params, QString *error)
{
    params = ImageParams {};
    FileBytes file;
    if (!file.open(path, error, kHeadBytes)) {
        return false;
    }
    const QByteArray head = file.head();
    const Format format = detectFormat(head, path);
    if (format == Format::Raw) {
        params.format = Format::Raw;
        if (detail::rawFileParams(path, params, error)) {
            return true;
        }
    }
    // When the head is the whole file, one parse decides and its error is reported.
    if (file.complete()) {
        return paramsOf(file.bytes(), head, path, params, error);
    }
    const bool headers = format != Format::Tiff && format != Format::Raw && format != Format::Fax
        && format != Format::Jpeg2000 && format != Format::Unknown;
    // Formats whose headers fit in the head are tried there with errors ignored; only if that
    // fails is the whole file read.
    if (headers && paramsOf(file.bytes(), head, path, params, nullptr)) {
        return true;
    }
    FileBytes whole;
    if (!whole.open(path, error)) {
        return false;
    }
    // The whole-file parse gives the error reported.
    return paramsOf(whole.bytes(), whole.head(), path, params, error);
}

bool readParams(const QByteArray &data, const QString &nameHint, ImageParams &params, QString *error)
{
    if (data.isEmpty()) {
        params = ImageParams {};
        return detail::fail(error, QStringLiteral("No data"));
    }
    // left copies the first 64 bytes, for detectFormat's magic tests.
    return paramsOf(bytesOf(data), data.left(64), nameHint, params, error);
}

QImage load(const QString &path, QString *error)
{
    FileBytes file;
    if (!file.open(path, error)) {
        return {};
    }
    // minEdge 0 decodes the full picture without reading headers or taking from the budget.
    return decodeBytes(file.bytes(), file.head(), path, 0, nullptr, error);
}

QImage load(const QByteArray &data, const QString &nameHint, QString *error)
{
    if (data.isEmpty()) {
        detail::fail(error, QStringLiteral("No data"));
        return {};
    }
    return decodeBytes(bytesOf(data), data.left(64), nameHint, 0, nullptr, error);
}

QImage loadThumbnail(const QString &path, int minEdge, QSize *fullSize, QString *error)
{
    FileBytes file;
    if (!file.open(path, error)) {
        if (fullSize) {
            *fullSize = QSize();
        }
        return {};
    }
    // At least 1, so a minEdge of 0 still takes the thumbnail path with its headers, budget and
    // reduction.
    return decodeBytes(file.bytes(), file.head(), path, std::max(1, minEdge), fullSize, error);
}

QImage loadThumbnail(const QByteArray &data, const QString &nameHint, int minEdge, QSize *fullSize, QString *error)
{
    if (data.isEmpty()) {
        if (fullSize) {
            *fullSize = QSize();
        }
        detail::fail(error, QStringLiteral("No data"));
        return {};
    }
    return decodeBytes(bytesOf(data), data.left(64), nameHint, std::max(1, minEdge), fullSize, error);
}

bool canWrite(Format format)
{
    switch (format) {
    case Format::Bmp:
    case Format::Jpeg:
    case Format::Png:
    case Format::Gif:
    case Format::Tiff:
    case Format::Tga:
    case Format::Pcx:
    case Format::Pnm:
    case Format::Jpeg2000:
        return true;
    case Format::Fax:
    case Format::Raw:
    case Format::Unknown:
        break;
    }
    return false;
}

namespace {

// The upper-case extension picks the PNM kind and JPEG 2000's container; an empty one, as encode
// passes, gives P6 and the JP2 box format.
bool encodeFor(
    const QImage &image, Format format, const QString &ext, QByteArray &out, const SaveOptions &options, QString *error)
{
    if (image.isNull()) {
        return detail::fail(error, QStringLiteral("There is no picture to write"));
    }
    switch (format) {
    case Format::Bmp:
        return detail::bmpEncode(image, out, error);
    case Format::Jpeg:
        return detail::jpegEncode(image, options.jpegQuality, out, error);
    case Format::Png:
        return detail::pngEncode(image, out, error);
    case Format::Gif:
        return detail::gifEncode(image, out, error);
    case Format::Tiff:
        return detail::tiffEncode(image, out, error);
    case Format::Tga:
        return detail::tgaEncode(image, out, error);
    case Format::Pcx:
        return detail::pcxEncode(image, out, error);
    case Format::Pnm: {
        // "PBM" gives 4, "PGM" 5, and "PPM", "PXM" or an empty extension 6.
        const int kind = ext == QLatin1String("PBM") ? 4 : ext == QLatin1String("PGM") ? 5 : 6;
        return detail::pnmEncode(image, kind, out, error);
    }
    case Format::Jpeg2000: {
        const bool codestream
            = ext == QLatin1String("J2K") || ext == QLatin1String("JPC") || ext == QLatin1String("J2C");
        return detail::jp2Encode(image, codestream, options.jpeg2000Rate, out, error);
    }
    case Format::Fax:
    case Format::Raw:
    case Format::Unknown:
        break;
    }
    return detail::fail(error, QStringLiteral("Cannot write pictures of format %1").arg(formatName(format)));
}

} // namespace

bool encode(const QImage &image, Format format, QByteArray &out, const SaveOptions &options, QString *error)
{
    out.clear();
    return encodeFor(image, format, QString(), out, options, error);
}

bool save(const QString &path, const QImage &image, const SaveOptions &options, QString *error)
{
    const QString ext = upperExtension(path);
    // A format set in the options wins over the file's extension.
    const Format format = options.format != Format::Unknown ? options.format : formatOfExtension(ext);
    QByteArray data;
    if (!encodeFor(image, format, ext, data, options, error)) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return detail::fail(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    }
    if (file.write(data) != data.size() || !file.commit()) {
        // Taken before cancelWriting, which may change the error text.
        const QString message = file.errorString();
        file.cancelWriting();
        return detail::fail(error, QStringLiteral("Cannot write %1: %2").arg(path, message));
    }
    return true;
}

std::int64_t pixelLimit()
{
    return g_pixelLimit.load(std::memory_order_relaxed);
}

void setPixelLimit(std::int64_t pixels)
{
    // Zero or a negative value restores the default of 256 megapixels.
    g_pixelLimit.store(pixels > 0 ? pixels : kDefaultPixelLimit, std::memory_order_relaxed);
}

QImage fitThumbnail(QImage image, const QSize &box, const QSize &fullSize)
{
    if (image.isNull()) {
        return {};
    }
    // Only shrinks, keeping the aspect ratio; an invalid box leaves the size as it is.
    if (box.isValid() && (image.width() > box.width() || image.height() > box.height())) {
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    setPictureSize(image, fullSize);
    return image;
}

namespace {
const QString kPictureSizeKey = QStringLiteral("VimbrelPictureSize");
}

QSize pictureSizeOf(const QImage &thumbnail)
{
    // "4000x3000" gives 4000 x 3000; a missing key gives an empty string with one part and so an
    // invalid size.
    const QStringList parts = thumbnail.text(kPictureSizeKey).split(QLatin1Char('x'));
    if (parts.size() != 2) {
        return {};
    }
    return QSize(parts[0].toInt(), parts[1].toInt());
}

void setPictureSize(QImage &thumbnail, const QSize &size)
{
    // An invalid size is not stored, so any size already stored stays.
    if (size.isValid()) {
        thumbnail.setText(kPictureSizeKey, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    }
}

void releaseThreadBuffers()
{
    if (t_reused.capacity() == 0) {
        return;
    }
    // Swapping with an empty vector frees the storage, which clear or resize would keep.
    std::vector<std::uint8_t>().swap(t_reused);
    // The C library would keep what was freed in this thread's arena.
    malloc_trim(0);
}

} // namespace vimbrel::imaging
