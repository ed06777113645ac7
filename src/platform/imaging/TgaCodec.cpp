// Truevision TGA (also named TARGA, VDA, ICB, VST, PIX): colour-mapped, true-colour and grey pictures,
// plain or run-length encoded.
#include "platform/imaging/Codecs.h"

#include <vector>

namespace vimbrel::imaging::detail {

namespace {

// The fields of the fixed 18-byte TGA header. The bytes at offsets 8 to 11 are never read.
struct Header {
    int idLength = 0;
    int colorMapType = 0;
    int imageType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int descriptor = 0;

    // The low three bits give the picture kind (1 colour-mapped, 2 true colour, 3 grey) and bit 3
    // marks run-length encoding. In the descriptor, bit 5 means rows run top to bottom, bit 4
    // means right to left, and the low nibble counts alpha bits.
    int baseType() const { return imageType & 7; }
    bool rle() const { return imageType & 8; }
    bool topDown() const { return descriptor & 0x20; }
    bool rightToLeft() const { return descriptor & 0x10; }
    int alphaBits() const { return descriptor & 0x0f; }
};

bool readHeader(Bytes in, Header &h, QString *error)
{
    if (in.size < 18) {
        return fail(error, QStringLiteral("TGA: the file is too short"));
    }
    const std::uint8_t *p = in.data;
    h.idLength = p[0];
    h.colorMapType = p[1];
    h.imageType = p[2];
    h.mapFirst = le16(p + 3);
    h.mapLength = le16(p + 5);
    h.mapEntryBits = p[7];
    h.width = le16(p + 12);
    h.height = le16(p + 14);
    h.depth = p[16];
    h.descriptor = p[17];
    const int type = h.baseType();
    // The mask lets through only bits 0, 1 and 3, so together with the 1-to-3 range the accepted
    // types are 1, 2, 3 and their run-length forms 9, 10 and 11.
    if (h.colorMapType > 1 || (h.imageType & ~0x0b) != 0 || type < 1 || type > 3) {
        return fail(error, QStringLiteral("TGA: unsupported picture type %1").arg(h.imageType));
    }
    if (type == 1 && (h.colorMapType != 1 || (h.depth != 8 && h.depth != 16))) {
        return fail(error, QStringLiteral("TGA: colour-mapped picture without a usable colour map"));
    }
    if (type == 2 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) {
        return fail(error, QStringLiteral("TGA: unsupported depth %1").arg(h.depth));
    }
    if (type == 3 && h.depth != 8 && h.depth != 16) {
        return fail(error, QStringLiteral("TGA: unsupported grey depth %1").arg(h.depth));
    }
    if (h.colorMapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24
        && h.mapEntryBits != 32) {
        return fail(error, QStringLiteral("TGA: unsupported colour map depth %1").arg(h.mapEntryBits));
    }
    return checkSize(h.width, h.height, error);
}

// Converts one stored colour of the given bit depth into a QRgb.
QRgb colorOf(const std::uint8_t *p, int bits, bool alpha)
{
    switch (bits) {
    case 15:
    case 16: {
        const int v = p[0] | (p[1] << 8);
        const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Bit replication spreads the 5-bit channels over 0 to 255: 31 becomes 248 | 7 = 255 and
        // 16 becomes 128 | 4 = 132. The top bit of a 16-bit value is ignored.
        return qRgb((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    case 24:
        return qRgb(p[2], p[1], p[0]);
    case 32:
        return alpha ? qRgba(p[2], p[1], p[0], p[3]) : qRgb(p[2], p[1], p[0]);
    default:
        // Any other depth, in practice 8, is read as a single grey byte.
        return qRgb(p[0], p[0], p[0]);
    }
}

} // namespace

bool tgaParams(Bytes in, ImageParams &params, QString *error)
{
    Header h;
    if (!readHeader(in, h, error)) {
        return false;
    }
    params.width = h.width;
    params.height = h.height;
    // Five bits per sample are reported only for 15- and 16-bit true colour; 16-bit colour-map
    // indices and 16-bit grey report 8.
    params.bitsPerSample = h.depth == 15 || h.depth == 16 ? (h.baseType() == 2 ? 5 : 8) : 8;
    params.samplesPerPixel = h.baseType() == 2 ? (h.depth == 32 ? 4 : 3) : 1;
    return true;
}

QImage tgaDecode(Bytes in, QString *error)
{
    Header h;
    if (!readHeader(in, h, error)) {
        return {};
    }
    size_t offset = 18 + size_t(h.idLength);
    std::vector<QRgb> palette;
    // Alpha is kept only when 4-byte colours exist, either in the pixels or in the colour map, and
    // the descriptor declares alpha bits. Otherwise the fourth byte is dropped and the picture is
    // opaque.
    const bool alpha = (h.depth == 32 || (h.colorMapType == 1 && h.mapEntryBits == 32)) && h.alphaBits() > 0;
    if (h.colorMapType == 1) {
        const size_t entryBytes = size_t(h.mapEntryBits + 7) / 8;
        const size_t mapBytes = entryBytes * size_t(h.mapLength);
        if (offset > in.size || in.size - offset < mapBytes) {
            fail(error, QStringLiteral("TGA: the colour map is cut short"));
            return {};
        }
        // The palette covers indices 0 up to mapFirst + mapLength. Entries below mapFirst stay
        // black, so a pixel can use its stored index directly.
        palette.resize(size_t(h.mapFirst) + size_t(h.mapLength), qRgb(0, 0, 0));
        for (int i = 0; i < h.mapLength; ++i) {
            palette[size_t(h.mapFirst + i)] = colorOf(in.data + offset + size_t(i) * entryBytes, h.mapEntryBits, alpha);
        }
        offset += mapBytes;
    }
    const int pixelBytes = (h.depth + 7) / 8;
    const std::int64_t total = std::int64_t(h.width) * h.height;
    // The least data that can describe every pixel: a run packet covers 128 pixels.
    const std::int64_t least = h.rle() ? (total + 127) / 128 * (1 + pixelBytes) : total * pixelBytes;
    // Example: 300 run-length-encoded pixels of 3 bytes need at least 3 packets of 4 bytes, which
    // is 12 bytes. Truncated files are refused before the picture is allocated, and the
    // subtraction cannot wrap because offset is checked first.
    if (offset > in.size || std::int64_t(in.size - offset) < least) {
        fail(error, QStringLiteral("TGA: the pixel data is cut short"));
        return {};
    }
    QImage image = allocate(h.width, h.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, error);
    if (image.isNull()) {
        return {};
    }
    const int type = h.baseType();
    auto pixelAt = [&](const std::uint8_t *p) -> QRgb {
        if (type == 1) {
            // Indices are 1 byte, or 2 bytes little-endian; an index past the palette gives black
            // rather than reading out of bounds.
            const size_t index = h.depth == 8 ? p[0] : size_t(p[0] | (p[1] << 8));
            return index < palette.size() ? palette[index] : qRgb(0, 0, 0);
        }
        if (type == 3) {
            // Grey reads the last byte of each pixel, which is the only byte at depth 8.
            return qRgb(p[pixelBytes - 1], p[pixelBytes - 1], p[pixelBytes - 1]);
        }
        return colorOf(p, h.depth, alpha);
    };
    // n is the pixel's position in file order. Rows run bottom-up unless the descriptor says
    // otherwise, so in a 4-row picture the first stored row lands on row 3.
    auto put = [&](std::int64_t n, QRgb color) {
        const int y = int(n / h.width);
        const int x = int(n % h.width);
        const int row = h.topDown() ? y : h.height - 1 - y;
        const int col = h.rightToLeft() ? h.width - 1 - x : x;
        reinterpret_cast<QRgb *>(image.scanLine(row))[col] = color;
    };
    std::int64_t n = 0;
    bool shortData = false;
    while (n < total) {
        if (!h.rle()) {
            if (offset + size_t(pixelBytes) > in.size) {
                shortData = true;
                break;
            }
            put(n++, pixelAt(in.data + offset));
            offset += size_t(pixelBytes);
            continue;
        }
        if (offset >= in.size) {
            shortData = true;
            break;
        }
        // Bit 7 marks a run of one repeated colour. The low 7 bits hold the count minus one, so a
        // packet covers 1 to 128 pixels.
        const int packet = in.data[offset++];
        // The count is clamped to the pixels still missing, so a packet that runs past the end
        // cannot write outside the picture.
        const std::int64_t count = std::min<std::int64_t>((packet & 0x7f) + 1, total - n);
        if (packet & 0x80) {
            if (offset + size_t(pixelBytes) > in.size) {
                shortData = true;
                break;
            }
            const QRgb color = pixelAt(in.data + offset);
            offset += size_t(pixelBytes);
            for (std::int64_t i = 0; i < count; ++i) {
                put(n++, color);
            }
        } else {
            // The whole raw packet must be in the buffer before any of it is read.
            if (size_t(count) * size_t(pixelBytes) > in.size - offset) {
                shortData = true;
                break;
            }
            for (std::int64_t i = 0; i < count; ++i) {
                put(n++, pixelAt(in.data + offset));
                offset += size_t(pixelBytes);
            }
        }
    }
    if (shortData) {
        fail(error, QStringLiteral("TGA: the pixel data is cut short"));
        return {};
    }
    return image;
}

bool tgaEncode(const QImage &source, QByteArray &out, QString *error)
{
    // The header stores each dimension in 16 bits.
    if (source.width() > 0xffff || source.height() > 0xffff) {
        return fail(error, QStringLiteral("TGA: the picture is larger than 65535 pixels"));
    }
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int bytes = alpha ? 4 : 3;
    out.clear();
    out.reserve(18 + qsizetype(image.width()) * image.height() * bytes);
    // Type 2 is uncompressed true colour with no ID field and no colour map. The depth is 24 or
    // 32, and the descriptor 0x20 marks rows as stored top first, matching the write loop, with 8
    // alpha bits when there is alpha.
    const char header[18] = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, char(image.width() & 0xff), char(image.width() >> 8),
        char(image.height() & 0xff), char(image.height() >> 8), char(bytes * 8), char(0x20 | (alpha ? 8 : 0)) };
    out.append(header, 18);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
            if (alpha) {
                out.append(char(qAlpha(line[x])));
            }
        }
    }
    return true;
}

} // namespace vimbrel::imaging::detail
