// The portable anymap family (PBM, PGM, PPM; PXM names any of them), plain and raw, up to 16 bits a sample.
#include "platform/imaging/Codecs.h"

namespace vimbrel::imaging::detail {

namespace {

// kind is the magic digit, and maxValue stays 1 for bitmaps (P1, P4). dataOffset is the first byte
// after the header's closing separator.
struct Header {
    int kind = 0; // the magic digit 1..6
    int width = 0;
    int height = 0;
    int maxValue = 1;
    size_t dataOffset = 0;
};

// Cursor over the bytes that reads white-space-separated tokens and skips comments from # to the
// line end; callers read offset() to resume.
class Scanner {
public:
    Scanner(Bytes in, size_t offset)
        : m_in(in)
        , m_offset(offset)
    {
    }
    void skipSpaceAndComments()
    {
        while (m_offset < m_in.size) {
            const std::uint8_t c = m_in.data[m_offset];
            if (c == '#') {
                while (m_offset < m_in.size && m_in.data[m_offset] != '\n' && m_in.data[m_offset] != '\r') {
                    ++m_offset;
                }
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                ++m_offset;
            } else {
                break;
            }
        }
    }
    // A decimal number; -1 when there is none or it exceeds `limit`.
    std::int64_t number(std::int64_t limit)
    {
        skipSpaceAndComments();
        // value starts at -1, so input with no digits gives -1. The limit is checked after each
        // digit, so the value cannot overflow: with a limit of 65535, "70000" gives -1. On failure
        // the cursor stays after the digits read.
        std::int64_t value = -1;
        while (m_offset < m_in.size && m_in.data[m_offset] >= '0' && m_in.data[m_offset] <= '9') {
            value = (value < 0 ? 0 : value) * 10 + (m_in.data[m_offset++] - '0');
            if (value > limit) {
                return -1;
            }
        }
        return value;
    }
    // A plain-bitmap digit: PBM allows "0" and "1" without separators.
    int bit()
    {
        // Reads one character at a time, so "0110" gives four pixels.
        skipSpaceAndComments();
        if (m_offset < m_in.size && (m_in.data[m_offset] == '0' || m_in.data[m_offset] == '1')) {
            return m_in.data[m_offset++] - '0';
        }
        return -1;
    }
    size_t offset() const { return m_offset; }
    // Steps over one byte, whatever it is.
    void advance() { ++m_offset; }

private:
    Bytes m_in;
    size_t m_offset;
};

// Parses "P" and a digit from 1 to 6, then width and height up to 0x7fffff and, except for
// bitmaps, a maximum from 1 to 65535. For "P5\n640 480\n255\n" the data starts after the final
// newline.
bool readHeader(Bytes in, Header &h, QString *error)
{
    if (in.size < 3 || in.data[0] != 'P' || in.data[1] < '1' || in.data[1] > '6') {
        return fail(error, QStringLiteral("PNM: not a portable anymap"));
    }
    h.kind = in.data[1] - '0';
    Scanner scan(in, 2);
    const std::int64_t width = scan.number(0x7fffff);
    const std::int64_t height = scan.number(0x7fffff);
    std::int64_t maxValue = 1;
    if (h.kind != 1 && h.kind != 4) {
        maxValue = scan.number(65535);
    }
    // A missing or too-large number arrives here as -1; a maximum of 0 is refused as well.
    if (width < 0 || height < 0 || maxValue < 1) {
        return fail(error, QStringLiteral("PNM: damaged header"));
    }
    h.width = int(width);
    h.height = int(height);
    h.maxValue = int(maxValue);
    // Exactly one white-space character separates the header from raw data.
    if (scan.offset() >= in.size) {
        return fail(error, QStringLiteral("PNM: no pixel data"));
    }
    scan.advance();
    h.dataOffset = scan.offset();
    return checkSize(h.width, h.height, error);
}

} // namespace

bool pnmParams(Bytes in, ImageParams &params, QString *error)
{
    Header h;
    if (!readHeader(in, h, error)) {
        return false;
    }
    params.width = h.width;
    params.height = h.height;
    // A maximum above 255 is reported as 16 bits: 1023 gives 16, and 255 gives 8.
    params.bitsPerSample = h.kind == 1 || h.kind == 4 ? 1 : h.maxValue > 255 ? 16 : 8;
    params.samplesPerPixel = h.kind == 3 || h.kind == 6 ? 3 : 1;
    return true;
}

QImage pnmDecode(Bytes in, QString *error)
{
    Header h;
    if (!readHeader(in, h, error)) {
        return {};
    }
    QImage image = allocate(h.width, h.height, QImage::Format_RGB32, error);
    if (image.isNull()) {
        return {};
    }
    const int channels = h.kind == 3 || h.kind == 6 ? 3 : 1;
    const bool wide = h.maxValue > 255;
    // Clamps to the maximum, then maps to 0..255: with a maximum of 1023, 512 gives 127.
    const auto scale = [&](std::int64_t v) { return int(std::min<std::int64_t>(v, h.maxValue) * 255 / h.maxValue); };
    const auto cutShort = [&] {
        fail(error, QStringLiteral("PNM: the pixel data is cut short"));
        return QImage();
    };
    // The scanner starts at the separator, so the plain formats skip it as white space.
    Scanner scan(in, h.dataOffset - 1);
    size_t offset = h.dataOffset;
    // The raw sizes are checked by division, which cannot overflow, before the loop runs, so the
    // raw reads need no per-byte bounds check.
    if (h.kind == 4) {
        const size_t rowBytes = (size_t(h.width) + 7) / 8;
        if ((in.size - offset) / rowBytes < size_t(h.height)) {
            return cutShort();
        }
    } else if (h.kind <= 3) {
        // Every plain sample takes at least one character.
        if (in.size - offset < size_t(h.width) * size_t(h.height) * size_t(channels)) {
            return cutShort();
        }
    } else if (h.kind >= 5) {
        // Bytes a row needs; 16-bit samples take two bytes each, big-endian.
        const size_t need = size_t(h.width) * size_t(channels) * (wide ? 2 : 1);
        if ((in.size - offset) / need < size_t(h.height)) {
            return cutShort();
        }
    }
    for (int y = 0; y < h.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (h.kind == 4) {
            const std::uint8_t *row = in.data + offset + size_t(y) * ((size_t(h.width) + 7) / 8);
            for (int x = 0; x < h.width; ++x) {
                // Bits are packed from the most significant one, and a set bit is black.
                line[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            }
            continue;
        }
        for (int x = 0; x < h.width; ++x) {
            int c[3] = { 0, 0, 0 };
            for (int k = 0; k < channels; ++k) {
                std::int64_t v;
                if (h.kind == 1) {
                    v = scan.bit();
                    if (v < 0) {
                        return cutShort();
                    }
                    // In plain bitmaps 1 is black and 0 is white.
                    c[k] = v ? 0 : 255;
                    continue;
                }
                if (h.kind <= 3) {
                    // Plain numbers are accepted up to 0x7fffffff, and scale clamps them to the
                    // maximum.
                    v = scan.number(0x7fffffff);
                    if (v < 0) {
                        return cutShort();
                    }
                } else if (wide) {
                    v = (in.data[offset] << 8) | in.data[offset + 1];
                    offset += 2;
                } else {
                    v = in.data[offset++];
                }
                c[k] = scale(v);
            }
            // Grey samples are copied to all three channels.
            line[x] = channels == 3 ? qRgb(c[0], c[1], c[2]) : qRgb(c[0], c[0], c[0]);
        }
    }
    return image;
}

// Writes only the raw kinds: 4 (bitmap, dark where grey is below 128), 5 (8-bit grey) or 6 (8-bit
// RGB). out is replaced, starting with a header such as "P6\n640 480\n255\n"; bitmaps have no
// maximum line.
bool pnmEncode(const QImage &source, int kind, QByteArray &out, QString *error)
{
    if (kind < 4 || kind > 6) {
        return fail(error, QStringLiteral("PNM: unknown kind %1").arg(kind));
    }
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    out = QByteArray("P") + QByteArray::number(kind) + '\n' + QByteArray::number(image.width()) + ' '
        + QByteArray::number(image.height()) + '\n' + (kind == 4 ? QByteArray() : QByteArray("255\n"));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (kind == 4) {
            // Each bitmap row is padded to whole bytes, so a width of 10 takes 2 bytes.
            QByteArray row((image.width() + 7) / 8, '\0');
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(line[x]) < 128) {
                    // Most significant bit first; a set bit marks black.
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
                }
            }
            out += row;
        } else if (kind == 5) {
            for (int x = 0; x < image.width(); ++x) {
                out.append(char(qGray(line[x])));
            }
        } else {
            for (int x = 0; x < image.width(); ++x) {
                out.append(char(qRed(line[x])));
                out.append(char(qGreen(line[x])));
                out.append(char(qBlue(line[x])));
            }
        }
    }
    return true;
}

} // namespace vimbrel::imaging::detail
