#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace vimbrel::imaging::detail {

// Shrinks a picture to a smaller size as its rows come from a decoder, by averaging each destination pixel's box
// of source pixels (boxes of whole pixels, so edges differ by one pixel at most), so no full-size picture is ever
// held. Rows are 32-bit pixels in QImage's RGB32/ARGB32 layout; with alpha the colours are averaged premultiplied
// and the result is ARGB32_Premultiplied, otherwise RGB32.
class RowReducer {
public:
    RowReducer(const QSize &source, const QSize &target, bool alpha);

    // The size a picture is reduced to so that its longer edge is minEdge (the shorter one rounded up); the
    // picture's own size when it is not bigger.
    static QSize targetSize(const QSize &source, int minEdge);

    // False when the output could not be allocated.
    bool isValid() const { return !m_out.isNull(); }
    // The next source row, top to bottom.
    void addRow(const std::uint32_t *row);
    // The picture once every source row was added.
    QImage result() const { return m_out; }

private:
    void flush();

    int m_sourceWidth;
    int m_sourceHeight;
    bool m_alpha;
    QImage m_out;
    std::vector<int> m_columnStart; // destination column x covers source columns [start[x], start[x + 1])
    std::vector<std::uint64_t> m_sums; // four channels per destination column
    int m_row = 0; // source rows added
    int m_outRow = 0; // destination row being gathered
    int m_rowsInBand = 0;
};

// The whole picture reduced with RowReducer; the picture itself when it is not bigger than target.
QImage reduceImage(const QImage &image, const QSize &target);

} // namespace vimbrel::imaging::detail
