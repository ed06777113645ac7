/*
 * Shrinks a picture with a box filter while its rows arrive one at a time, top to bottom. The
 * constructor works out which source columns fall into each destination column. addRow adds each
 * row's pixels into per-column sums for the current band of source rows. When a band's last row
 * arrives, flush turns the sums into one finished destination row and clears them for the next
 * band. targetSize picks the output size from a longest-edge limit, and reduceImage runs the whole
 * process over a QImage that is already in memory.
 */
#include "platform/imaging/RowReducer.h"

#include <algorithm>
#include <cmath>

namespace vimbrel::imaging::detail {

// Stores the source size before validating, so an invalid reducer still has defined fields; addRow
// then returns at once because m_out stays null.
RowReducer::RowReducer(const QSize &source, const QSize &target, bool alpha)
    : m_sourceWidth(source.width())
    , m_sourceHeight(source.height())
    , m_alpha(alpha)
{
    // Targets that are empty or larger than the source in either direction are refused. This
    // guarantees that every destination box spans at least one source row and one source column,
    // so flush never divides by zero.
    if (source.isEmpty() || target.isEmpty() || target.width() > source.width() || target.height() > source.height()) {
        return;
    }
    m_out = QImage(target, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (m_out.isNull()) {
        return;
    }
    const int width = target.width();
    m_columnStart.resize(size_t(width) + 1);
    for (int x = 0; x <= width; ++x) {
        // Integer boundaries: a 10-pixel-wide source reduced to 4 columns gives starts 0, 2, 5, 7,
        // 10, so the boxes are 2, 3, 2 and 3 pixels wide. The 64-bit product keeps x * sourceWidth
        // from overflowing int.
        m_columnStart[size_t(x)] = int(std::int64_t(x) * m_sourceWidth / width);
    }
    // Four sums per column are kept in both modes; without alpha the fourth sum is never touched.
    m_sums.assign(size_t(width) * 4, 0);
}

// Example: 4000 x 3000 with minEdge 1000 gives a scale of 0.25 and a result of 1000 x 750. A
// square picture takes the first branch, and a minEdge of zero or less keeps the picture at full
// size.
QSize RowReducer::targetSize(const QSize &source, int minEdge)
{
    const int longEdge = std::max(source.width(), source.height());
    if (minEdge <= 0 || longEdge <= minEdge) {
        return source;
    }
    const double scale = double(minEdge) / longEdge;
    // The 1e-9 stops a product that is exact in decimal, such as 750.0000000001, from rounding up
    // one pixel too far. The clamp keeps each edge between 1 and its original length.
    const auto edge = [&](int value) { return std::clamp(int(std::ceil(value * scale - 1e-9)), 1, value); };
    return source.width() >= source.height() ? QSize(minEdge, edge(source.height()))
                                             : QSize(edge(source.width()), minEdge);
}

void RowReducer::addRow(const std::uint32_t *row)
{
    if (m_out.isNull() || m_row >= m_sourceHeight) {
        return;
    }
    const int width = m_out.width();
    std::uint64_t *sums = m_sums.data();
    if (m_alpha) {
        for (int x = 0; x < width; ++x, sums += 4) {
            const int end = m_columnStart[size_t(x) + 1];
            std::uint64_t b = 0, g = 0, r = 0, a = 0;
            for (int i = m_columnStart[size_t(x)]; i < end; ++i) {
                const std::uint32_t p = row[i];
                // Each channel is weighted by its alpha, so the sums are premultiplied (at most
                // 255 * 255 per pixel). This is why reduceImage passes straight ARGB32 rather than
                // premultiplied pixels.
                const std::uint32_t alpha = p >> 24;
                b += (p & 0xff) * alpha;
                g += ((p >> 8) & 0xff) * alpha;
                r += ((p >> 16) & 0xff) * alpha;
                a += alpha;
            }
            sums[0] += b;
            sums[1] += g;
            sums[2] += r;
            sums[3] += a;
        }
    } else {
        for (int x = 0; x < width; ++x, sums += 4) {
            const int end = m_columnStart[size_t(x) + 1];
            std::uint32_t b = 0, g = 0, r = 0;
            for (int i = m_columnStart[size_t(x)]; i < end; ++i) {
                const std::uint32_t p = row[i];
                b += p & 0xff;
                g += (p >> 8) & 0xff;
                r += (p >> 16) & 0xff;
            }
            sums[0] += b;
            sums[1] += g;
            sums[2] += r;
        }
    }
    ++m_rowsInBand;
    ++m_row;
    // Destination row y covers source rows [y * sh / h, (y + 1) * sh / h), as the columns do.
    const int bandEnd = int(std::int64_t(m_outRow + 1) * m_sourceHeight / m_out.height());
    // Bands follow the same rule as columns. With 10 source rows and 4 destination rows, the bands
    // end after source rows 2, 5, 7 and 10, so a destination row is written as soon as its band is
    // complete.
    if (m_row >= bandEnd) {
        flush();
    }
}

// Averages each column's box with rounding, writes destination row m_outRow, then resets the sums
// and the row count so the next band starts from zero.
void RowReducer::flush()
{
    const int width = m_out.width();
    auto *out = reinterpret_cast<std::uint32_t *>(m_out.scanLine(m_outRow));
    const std::uint64_t *sums = m_sums.data();
    for (int x = 0; x < width; ++x, sums += 4) {
        const std::uint64_t count
            = std::uint64_t(m_columnStart[size_t(x) + 1] - m_columnStart[size_t(x)]) * std::uint64_t(m_rowsInBand);
        const std::uint64_t half = count / 2;
        if (m_alpha) {
            // Premultiplied: each colour sum already carries its alpha (0..255 * 255).
            const std::uint64_t scale = count * 255;
            // Dividing by count * 255 removes the alpha weight. Example: an opaque red pixel and a
            // fully transparent pixel in a 2-pixel box give red (65025 + 255) / 510 = 128 and
            // alpha (255 + 1) / 2 = 128.
            const std::uint32_t b = std::uint32_t((sums[0] + scale / 2) / scale);
            const std::uint32_t g = std::uint32_t((sums[1] + scale / 2) / scale);
            const std::uint32_t r = std::uint32_t((sums[2] + scale / 2) / scale);
            const std::uint32_t a = std::uint32_t((sums[3] + half) / count);
            // Rounding colour and alpha separately could leave a colour one above alpha; the min
            // keeps every premultiplied channel no greater than alpha.
            out[x] = (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
        } else {
            const std::uint32_t b = std::uint32_t((sums[0] + half) / count);
            const std::uint32_t g = std::uint32_t((sums[1] + half) / count);
            const std::uint32_t r = std::uint32_t((sums[2] + half) / count);
            out[x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    // The sums must be cleared here because addRow only ever adds to them.
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_rowsInBand = 0;
    ++m_outRow;
}

// Returns the input unchanged for a null picture, an empty target, the same size, a larger target,
// or a failed output allocation.
QImage reduceImage(const QImage &image, const QSize &target)
{
    if (image.isNull() || target.isEmpty() || image.size() == target || target.width() > image.width()
        || target.height() > image.height()) {
        return image;
    }
    const bool alpha = image.hasAlphaChannel();
    // Straight ARGB32 is needed because addRow applies the alpha weighting itself; RGB32 supplies
    // the 32-bit rows addRow expects.
    const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    RowReducer reducer(source.size(), target, alpha);
    if (!reducer.isValid()) {
        return image;
    }
    for (int y = 0; y < source.height(); ++y) {
        reducer.addRow(reinterpret_cast<const std::uint32_t *>(source.constScanLine(y)));
    }
    return reducer.result();
}

} // namespace vimbrel::imaging::detail
