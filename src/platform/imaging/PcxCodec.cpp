// ZSoft PCX: 1, 2, 4 and 8 bits per pixel in one or more planes, run-length encoded.
#include "platform/imaging/Codecs.h"

#include <vector>

namespace vimbrel::imaging::detail {

namespace {

struct Header {
    int bits = 0;
    int planes = 0;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    int dpiX = 0;
    int dpiY = 0;
};

// Rejects input that is shorter than the header, does not start with 0x0a, or has an encoding byte
// above 1 (0 is raw, 1 is run-length). It then fills h and checks the layout and the line length.
bool readHeader(Bytes in, Header &h, QString *error)
{
    if (in.size < 128 || in.data[0] != 0x0a || in.data[2] > 1) {
        return fail(error, QStringLiteral("PCX: not a PCX file"));
    }
    const std::uint8_t *p = in.data;
    h.bits = p[3];
    // The corners are inclusive little-endian values, so a window from 0 to 639 gives a width of
    // 640.
    h.width = le16(p + 8) - le16(p + 4) + 1;
    h.height = le16(p + 10) - le16(p + 6) + 1;
    h.dpiX = le16(p + 12);
    h.dpiY = le16(p + 14);
    h.planes = p[65];
    h.bytesPerLine = le16(p + 66);
    // Accepted layouts are 1 bit in up to four planes, 2 or 4 bits in one plane, and 8 bits in one
    // plane (paletted), three planes (RGB) or four planes (RGBA).
    const bool supported = (h.bits == 1 && h.planes >= 1 && h.planes <= 4)
        || ((h.bits == 2 || h.bits == 4) && h.planes == 1)
        || (h.bits == 8 && (h.planes == 1 || h.planes == 3 || h.planes == 4));
    if (!supported) {
        return fail(error, QStringLiteral("PCX: unsupported layout (%1 bits, %2 planes)").arg(h.bits).arg(h.planes));
    }
    if (!checkSize(h.width, h.height, error)) {
        return false;
    }
    // The products are widened to 64 bits so they cannot overflow. For example, 640 pixels at 1
    // bit need at least 80 bytes a line.
    if (std::int64_t(h.bytesPerLine) * 8 < std::int64_t(h.width) * h.bits) {
        return fail(
            error, QStringLiteral("PCX: line length %1 too short for width %2").arg(h.bytesPerLine).arg(h.width));
    }
    return true;
}

} // namespace

bool pcxParams(Bytes in, ImageParams &params, QString *error)
{
    Header h;
    if (!readHeader(in, h, error)) {
        return false;
    }
    params.width = h.width;
    params.height = h.height;
    params.bitsPerSample = h.bits;
    // Only the 8-bit multi-plane layouts carry colour samples; the others store one palette index
    // per pixel.
    params.samplesPerPixel = h.planes >= 3 && h.bits == 8 ? h.planes : 1;
    params.dpiX = h.dpiX;
    params.dpiY = h.dpiY;
    return true;
}

QImage pcxDecode(Bytes in, QString *error)
{
    Header h;
    if (!readHeader(in, h, error)) {
        return {};
    }
    const bool alpha = h.bits == 8 && h.planes == 4;
    // The least data that can describe every line: a two-byte run gives at most 63 bytes.
    const std::int64_t lineTotal = std::int64_t(h.bytesPerLine) * h.planes * h.height;
    // The header check makes size - 128 non-negative. Example: 80 bytes a line, one plane and 480
    // lines make 38400 bytes, which need at least 610 runs (1220 bytes) when encoded, or all 38400
    // bytes when raw.
    if (std::int64_t(in.size - 128) < (in.data[2] == 1 ? (lineTotal + 62) / 63 * 2 : lineTotal)) {
        fail(error, QStringLiteral("PCX: the pixel data is cut short"));
        return {};
    }
    QImage image = allocate(h.width, h.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32, error);
    if (image.isNull()) {
        return {};
    }
    // Colours of the paletted layouts: the 16-entry header palette, or the 256-entry one after the pixels.
    std::vector<QRgb> palette(256);
    // There are bits times planes index bits, so 1 bit in 4 planes gives 16 entries.
    const int colors = 1 << (h.bits * h.planes);
    if (h.bits == 8 && h.planes == 1) {
        // The 256-colour palette is the last 768 bytes, placed behind a 0x0c marker; without the
        // marker the indices are shown as a grey ramp.
        const bool trailer = in.size >= 128 + 769 && in.data[in.size - 769] == 0x0c;
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t *c = in.data + in.size - 768 + i * 3;
            palette[size_t(i)] = trailer ? qRgb(c[0], c[1], c[2]) : qRgb(i, i, i);
        }
    } else if (colors == 2) {
        palette[0] = qRgb(0, 0, 0);
        palette[1] = qRgb(255, 255, 255);
    } else if (colors <= 16) {
        for (int i = 0; i < colors; ++i) {
            const std::uint8_t *c = in.data + 16 + i * 3;
            palette[size_t(i)] = qRgb(c[0], c[1], c[2]);
        }
    }
    const size_t lineBytes = size_t(h.bytesPerLine) * size_t(h.planes);
    std::vector<std::uint8_t> line(lineBytes);
    size_t offset = 128;
    // run persists across lines, so a run that passes a line's end fills the start of the next
    // line.
    int run = 0;
    std::uint8_t runValue = 0;
    const bool rle = in.data[2] == 1;
    for (int y = 0; y < h.height; ++y) {
        for (size_t i = 0; i < lineBytes; ++i) {
            if (run == 0) {
                if (offset >= in.size) {
                    fail(error, QStringLiteral("PCX: the pixel data is cut short"));
                    return {};
                }
                const std::uint8_t c = in.data[offset++];
                // A byte with both top bits set is a count in its low six bits, followed by the
                // value: 0xC5 0x20 gives five 0x20 bytes. Raw data copies every byte as it is.
                if (rle && (c & 0xc0) == 0xc0) {
                    if (offset >= in.size) {
                        fail(error, QStringLiteral("PCX: the pixel data is cut short"));
                        return {};
                    }
                    run = c & 0x3f;
                    runValue = in.data[offset++];
                    // i is unsigned: at 0 the decrement wraps and the loop's increment restores 0,
                    // so the next code fills the same slot.
                    if (run == 0) {
                        --i; // an empty run writes nothing
                        continue;
                    }
                } else {
                    run = 1;
                    runValue = c;
                }
            }
            line[i] = runValue;
            --run;
        }
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const std::uint8_t *plane = line.data();
        for (int x = 0; x < h.width; ++x) {
            // The planes follow one another, bytesPerLine each: red at x, green at stride + x,
            // blue at 2 * stride + x, then alpha.
            if (h.bits == 8 && h.planes >= 3) {
                const size_t stride = size_t(h.bytesPerLine);
                const int r = plane[x], g = plane[stride + size_t(x)], b = plane[2 * stride + size_t(x)];
                out[x] = alpha ? qRgba(r, g, b, plane[3 * stride + size_t(x)]) : qRgb(r, g, b);
                continue;
            }
            int index = 0;
            for (int p = 0; p < h.planes; ++p) {
                const std::uint8_t *bytes = plane + size_t(p) * size_t(h.bytesPerLine);
                const int bit = x * h.bits;
                // Pixels are packed most significant bit first. With 2 bits, pixel 5 is bit 10,
                // found in byte 1, shifted right by 4 and masked with 3. Plane p supplies the
                // index bits from p * bits upward.
                const int value = (bytes[bit / 8] >> (8 - h.bits - bit % 8)) & ((1 << h.bits) - 1);
                index |= value << (p * h.bits);
            }
            out[x] = palette[size_t(index)];
        }
    }
    if (h.dpiX > 0 && h.dpiY > 0) {
        // 72 dpi becomes about 2835 dots per metre; a zero in either axis keeps QImage's default.
        image.setDotsPerMeterX(qRound(h.dpiX / 0.0254));
        image.setDotsPerMeterY(qRound(h.dpiY / 0.0254));
    }
    return image;
}

namespace {

// A count byte is written for real runs and for a single value with both top bits set, which would
// otherwise read as a count: a lone 0xD0 becomes 0xC1 0xD0. The caller keeps count at 63 at most.
void appendRun(QByteArray &out, std::uint8_t value, int count)
{
    if (count > 1 || (value & 0xc0) == 0xc0) {
        out.append(char(0xc0 | count));
    }
    out.append(char(value));
}

} // namespace

// Writes any picture as run-length encoded 24-bit colour, with three 8-bit planes a line, each
// encoded separately. The planes follow a 128-byte header that replaces out's contents.
bool pcxEncode(const QImage &source, QByteArray &out, QString *error)
{
    if (source.width() > 0xffff || source.height() > 0xffff) {
        return fail(error, QStringLiteral("PCX: the picture is larger than 65535 pixels"));
    }
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    // The line length is rounded up to even, so width 5 gives 6. The padding bytes stay zero
    // because the buffer is cleared once and only x < width is written.
    const int bytesPerLine = (width + 1) & ~1;
    QByteArray header(128, '\0');
    auto put16 = [&](int at, int v) {
        header[at] = char(v & 0xff);
        header[at + 1] = char((v >> 8) & 0xff);
    };
    header[0] = 0x0a;
    // Version 5, encoding 1 (run-length), 8 bits per plane.
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    put16(8, width - 1);
    put16(10, image.height() - 1);
    // Pictures without a resolution get 72 dpi; larger values are clipped to the 16-bit field.
    const int dpiX = image.dotsPerMeterX() > 0 ? qRound(image.dotsPerMeterX() * 0.0254) : 72;
    const int dpiY = image.dotsPerMeterY() > 0 ? qRound(image.dotsPerMeterY() * 0.0254) : 72;
    put16(12, std::min(dpiX, 0xffff));
    put16(14, std::min(dpiY, 0xffff));
    header[65] = 3;
    put16(66, bytesPerLine);
    put16(68, 1);
    out = header;
    std::vector<std::uint8_t> plane(size_t(bytesPerLine) * 3, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            plane[size_t(x)] = std::uint8_t(qRed(line[x]));
            plane[size_t(bytesPerLine + x)] = std::uint8_t(qGreen(line[x]));
            plane[size_t(2 * bytesPerLine + x)] = std::uint8_t(qBlue(line[x]));
        }
        // Runs stop at each plane's end, as most readers expect.
        for (int p = 0; p < 3; ++p) {
            const std::uint8_t *bytes = plane.data() + size_t(p) * size_t(bytesPerLine);
            int i = 0;
            while (i < bytesPerLine) {
                int count = 1;
                // A run stops at a different byte, at the plane's end, or at 63, the largest count
                // a count byte holds.
                while (i + count < bytesPerLine && count < 63 && bytes[i + count] == bytes[i]) {
                    ++count;
                }
                appendRun(out, bytes[i], count);
                i += count;
            }
        }
    }
    return true;
}

} // namespace vimbrel::imaging::detail
