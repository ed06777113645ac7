// BMP, DIB and RLE: the header is read here, the pixels by Qt's BMP handler (which knows RLE4/RLE8 and
// bit fields), after the size has been checked.
#include "platform/imaging/Codecs.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace vimbrel::imaging::detail {

// The first 26 bytes hold the 14-byte file header and a core header up to its depth field at
// offset 24. A 12-byte core header stores 16-bit unsigned width and height; an info header of 40
// bytes or more stores signed 32-bit ones and needs all 54 bytes in view.
bool bmpParams(Bytes in, ImageParams &params, QString *error)
{
    if (in.size < 26 || in.data[0] != 'B' || in.data[1] != 'M') {
        return fail(error, QStringLiteral("BMP: not a bitmap file"));
    }
    const std::uint32_t headerSize = le32(in.data + 14);
    std::int64_t width = 0, height = 0;
    int bits = 0;
    if (headerSize == 12) {
        width = le16(in.data + 18);
        height = le16(in.data + 20);
        bits = le16(in.data + 24);
    } else if (headerSize >= 40 && in.size >= 14 + 40) {
        width = std::int32_t(le32(in.data + 18));
        height = std::int32_t(le32(in.data + 22));
        bits = le16(in.data + 28);
        // The header stores pixels per metre, and times 0.0254 gives dots per inch: 2835 gives
        // 72.0. A negative value on either axis clears both.
        params.dpiX = std::int32_t(le32(in.data + 38)) * 0.0254;
        params.dpiY = std::int32_t(le32(in.data + 42)) * 0.0254;
        if (params.dpiX < 0 || params.dpiY < 0) {
            params.dpiX = params.dpiY = 0;
        }
    } else {
        return fail(error, QStringLiteral("BMP: unknown header"));
    }
    if (height < 0) {
        height = -height; // stored top-down
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return fail(error, QStringLiteral("BMP: unsupported depth %1").arg(bits));
    }
    // Clamped only for the params; checkSize gets the unclamped 64-bit values, so a zero or
    // oversized picture still fails.
    params.width = int(std::min<std::int64_t>(width, INT32_MAX));
    params.height = int(std::min<std::int64_t>(height, INT32_MAX));
    // Depths above 8 are reported as 8-bit samples: three of them for 16 and 24 bits, four for 32.
    params.bitsPerSample = bits <= 8 ? bits : 8;
    params.samplesPerPixel = bits <= 8 ? 1 : bits == 32 ? 4 : 3;
    return checkSize(width, height, error);
}

QImage bmpDecode(Bytes in, QString *error)
{
    ImageParams params;
    if (!bmpParams(in, params, error)) {
        return {};
    }
    // Qt pads a bitmap cut short with black; a file that cannot hold its pixels is damaged.
    if (le32(in.data + 14) >= 40 && in.size >= 54) {
        // Only uncompressed (0) and bit-field (3) bitmaps have a fixed size to check; RLE data is
        // left to Qt.
        const std::uint32_t compression = le32(in.data + 30);
        // Rows are padded to whole 32-bit words: a 10-pixel 24-bit row takes (240 + 31) / 32 * 4 =
        // 32 bytes.
        const std::uint64_t stride = (std::uint64_t(params.width) * std::uint64_t(le16(in.data + 28)) + 31) / 32 * 4;
        // The pixels start at the offset stored at byte 10, and all rows must end within the bytes
        // in view.
        if ((compression == 0 || compression == 3)
            && std::uint64_t(le32(in.data + 10)) + stride * std::uint64_t(params.height) > in.size) {
            fail(error, QStringLiteral("BMP: the pixel data is cut short"));
            return {};
        }
    }
    // The bytes are wrapped without a copy, so `in` must stay valid until the reader is done.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char *>(in.data), qsizetype(in.size));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // Qt's own limit is in megabytes of decoded data; ours was checked above.
    reader.setAllocationLimit(int(std::min<std::int64_t>(pixelLimit() * 4 / (1024 * 1024) + 1, INT32_MAX)));
    QImage image;
    if (!reader.read(&image)) {
        fail(error, QStringLiteral("BMP: %1").arg(reader.errorString()));
        return {};
    }
    return image;
}

bool bmpEncode(const QImage &image, QByteArray &out, QString *error)
{
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // Converted to ARGB32 or RGB32 by whether there is an alpha channel, so the writer gets one of
    // two formats whatever the input is.
    const QImage source = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                                  : image.convertToFormat(QImage::Format_RGB32);
    if (!writer.write(source)) {
        return fail(error, QStringLiteral("BMP: %1").arg(writer.errorString()));
    }
    return true;
}

} // namespace vimbrel::imaging::detail
