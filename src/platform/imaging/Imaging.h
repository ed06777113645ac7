#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// The picture file layer: reading parameters, decoding and encoding the supported formats.
// Every function here is reentrant: any number of threads may call them at once on different or equal files.
namespace vimbrel::imaging {

enum class Format {
    Unknown,
    Bmp,
    Jpeg,
    Png,
    Gif,
    Tiff,
    Fax, // raw CCITT G3 data without a TIFF header
    Tga,
    Pcx,
    Pnm,
    Jpeg2000,
    Raw, // camera RAW through LibRaw
};

// What a file holds, read without decoding its pixels.
struct ImageParams {
    Format format = Format::Unknown;
    int width = 0;
    int height = 0;
    int bitsPerSample = 0;
    int samplesPerPixel = 0;
    double dpiX = 0; // 0 when the file states no resolution
    double dpiY = 0;
    bool hasExif = false;
    int orientation = 0; // EXIF orientation 1..8; 0 when the file has none
};

// Upper-case name of a format ("JPEG", "TIFF"...), for messages and tests.
QString formatName(Format format);

// The format of the bytes: by content first, then by the extension of `path` (which may be empty).
Format detectFormat(const QByteArray &head, const QString &path);
// The same for a file: its first bytes, then its extension (a file that cannot be opened goes by its extension).
Format detectFileFormat(const QString &path);

// The upper-case extensions (no dot) this layer can read, the 28 picture extensions first, then camera RAW.
const QStringList &readableExtensions();

// True when `extension` (with or without a leading dot, any letter case) names a readable format.
bool isReadableExtension(const QString &extension);

// True when the file's extension names a readable format; the content is not opened (the folder reader's test).
bool canRead(const QString &path);

// Reads the parameters of a file without decoding its pixels. False with a message in `error` when the
// file is missing, unknown or damaged.
bool readParams(const QString &path, ImageParams &params, QString *error = nullptr);
bool readParams(const QByteArray &data, const QString &nameHint, ImageParams &params, QString *error = nullptr);

// Decodes the whole picture (its first page or frame) as stored, without applying the EXIF orientation.
// The result is RGB32, or ARGB32 when the picture has alpha. A null image with a message in `error` when the
// file cannot be read; pictures above pixelLimit() are refused before anything big is allocated.
// A camera RAW file gives its embedded preview when it has one, else a half-size decode.
QImage load(const QString &path, QString *error = nullptr);
QImage load(const QByteArray &data, const QString &nameHint, QString *error = nullptr);

// Decodes a picture for a thumbnail: the result's longer edge is at least `minEdge` when the picture is that
// big, and may be larger (the caller scales). JPEG decodes at 1/2, 1/4 or 1/8 through DCT scaling, JPEG 2000 at a
// reduced resolution level, camera RAW from its embedded preview. `fullSize`, when given, receives the size
// of the whole picture.
QImage loadThumbnail(const QString &path, int minEdge, QSize *fullSize = nullptr, QString *error = nullptr);
QImage loadThumbnail(
    const QByteArray &data, const QString &nameHint, int minEdge, QSize *fullSize = nullptr, QString *error = nullptr);

struct SaveOptions {
    Format format = Format::Unknown; // Unknown: from the file's extension
    int jpegQuality = 90; // 1..100
    int jpeg2000Rate = 0; // compression ratio; 0 for lossless
};

// The formats save() can write.
bool canWrite(Format format);

// Encodes `image` and writes it to `path` through a temporary file in the same folder and a rename, so that
// a failed write leaves any existing file untouched.
bool save(const QString &path, const QImage &image, const SaveOptions &options = {}, QString *error = nullptr);

// Encodes `image` into memory.
bool encode(
    const QImage &image, Format format, QByteArray &out, const SaveOptions &options = {}, QString *error = nullptr);

// The largest picture (width times height) the decoders accept; protects against hostile headers.
std::int64_t pixelLimit();
void setPixelLimit(std::int64_t pixels);

// A thumbnail as the views take it: scaled down smoothly to fit box when bigger (aspect kept), in the formats the
// raster painter draws fastest, with the whole picture's size noted (pictureSizeOf). Null for a null image.
QImage fitThumbnail(QImage image, const QSize &box, const QSize &fullSize);

// The whole picture's size as a decoder noted it in the thumbnail's text; invalid when it noted none.
QSize pictureSizeOf(const QImage &thumbnail);
void setPictureSize(QImage &thumbnail, const QSize &size);

// Frees the calling thread's file-reading buffer, which is kept between reads (fresh big buffers page-fault
// slowly), and gives the freed memory back to the system: for threads that go idle.
void releaseThreadBuffers();

} // namespace vimbrel::imaging
