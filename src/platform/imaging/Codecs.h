#pragma once

// Internal interface between the dispatcher and the format readers and writers.

#include "platform/imaging/Imaging.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vimbrel::imaging::detail {

// A read-only view of a whole file's bytes.
struct Bytes {
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
};

// Little-endian fields of the headers that BMP, TGA and PCX share the byte order of.
inline int le16(const std::uint8_t *p)
{
    return p[0] | (p[1] << 8);
}

inline std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)) | (std::uint32_t(p[3]) << 24);
}

// Sets *error (when given) and returns false; the readers' common exit.
bool fail(QString *error, const QString &message);

// True when width x height is positive and within pixelLimit(); otherwise sets the error.
bool checkSize(std::int64_t width, std::int64_t height, QString *error);

// A fresh image of the given format, or a null image with an error when it cannot be allocated.
QImage allocate(int width, int height, QImage::Format format, QString *error);

// Each reader: params fills ImageParams (format already set by the caller); decode gives the first picture.
// `minEdge` 0 asks for the full size; otherwise a reader may return a smaller picture whose longer edge is
// still at least minEdge.
bool jpegParams(Bytes in, ImageParams &params, QString *error);
QImage jpegDecode(Bytes in, int minEdge, QString *error);
bool jpegEncode(const QImage &image, int quality, QByteArray &out, QString *error);
// The EXIF orientation inside a JPEG's APP1 segment, 0 when absent; `hasExif` tells whether APP1 EXIF exists.
int jpegExifOrientation(Bytes in, bool *hasExif);

bool pngParams(Bytes in, ImageParams &params, QString *error);
QImage pngDecode(Bytes in, int minEdge, QString *error);
bool pngEncode(const QImage &image, QByteArray &out, QString *error);

bool bmpParams(Bytes in, ImageParams &params, QString *error);
QImage bmpDecode(Bytes in, QString *error);
bool bmpEncode(const QImage &image, QByteArray &out, QString *error);

bool gifParams(Bytes in, ImageParams &params, QString *error);
QImage gifDecode(Bytes in, QString *error);
bool gifEncode(const QImage &image, QByteArray &out, QString *error);

bool tiffParams(Bytes in, ImageParams &params, QString *error);
QImage tiffDecode(Bytes in, QString *error);
bool tiffEncode(const QImage &image, QByteArray &out, QString *error);

// Raw CCITT G3 fax data (no header); `fine` selects the vertical resolution of G3F files.
bool faxParams(Bytes in, bool fine, ImageParams &params, QString *error);
QImage faxDecode(Bytes in, bool fine, QString *error);

bool tgaParams(Bytes in, ImageParams &params, QString *error);
QImage tgaDecode(Bytes in, QString *error);
bool tgaEncode(const QImage &image, QByteArray &out, QString *error);

bool pcxParams(Bytes in, ImageParams &params, QString *error);
QImage pcxDecode(Bytes in, QString *error);
bool pcxEncode(const QImage &image, QByteArray &out, QString *error);

bool pnmParams(Bytes in, ImageParams &params, QString *error);
QImage pnmDecode(Bytes in, QString *error);
// `kind` is the magic digit to write: 4 (bitmap), 5 (grey) or 6 (colour).
bool pnmEncode(const QImage &image, int kind, QByteArray &out, QString *error);

bool jp2Params(Bytes in, ImageParams &params, QString *error);
QImage jp2Decode(Bytes in, int minEdge, QString *error);
// `codestream` writes a bare J2K codestream instead of the JP2 box format; `rate` 0 is lossless.
bool jp2Encode(const QImage &image, bool codestream, int rate, QByteArray &out, QString *error);

bool rawParams(Bytes in, ImageParams &params, QString *error);
// The same from the file, which LibRaw reads only as far as it needs.
bool rawFileParams(const QString &path, ImageParams &params, QString *error);
QImage rawDecode(Bytes in, int minEdge, QString *error);

} // namespace vimbrel::imaging::detail
