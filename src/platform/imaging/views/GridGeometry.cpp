/*
 * Lays out a thumbnail grid from plain fields: thumbnail size, text height, spacing, available
 * width and entry count. Nothing is cached, so each query recomputes from the current fields.
 * Positions are in content coordinates, and cells run left to right, then row by row, with index =
 * row * columns + column.
 */
#include "platform/imaging/views/GridGeometry.h"

#include <QPair>

#include <algorithm>

namespace vimbrel::imaging {

// Counts the columns that fit with one spacing before the first column and after each one. Width
// 500, thumb 120 and spacing 8 give (500 - 8) / 128 = 3. There is at least one column, even on a
// zero width.
int GridGeometry::columns() const
{
    const int step = thumb.width() + spacing;
    if (step <= 0) {
        return 1;
    }
    return std::max(1, (width - spacing) / step);
}

int GridGeometry::rows() const
{
    const int cols = columns();
    return count <= 0 ? 0 : (count + cols - 1) / cols;
}

// Shares the leftover width among cols + 1 gaps, never less than spacing. Three columns of 120 in
// a width of 500 leave 140 free, which gives a gap of 35.
int GridGeometry::columnGap() const
{
    const int cols = columns();
    const int free = width - cols * thumb.width();
    return std::max(spacing, free / (cols + 1));
}

int GridGeometry::contentHeight() const
{
    return rows() * rowHeight() + spacing;
}

int GridGeometry::rowOf(int index) const
{
    return index / columns();
}

QRect GridGeometry::thumbRect(int index) const
{
    const int cols = columns();
    const int gap = columnGap();
    const int row = index / cols;
    const int col = index % cols;
    return QRect(gap + col * (thumb.width() + gap), spacing + row * rowHeight(), thumb.width(), thumb.height());
}

QRect GridGeometry::cellRect(int index) const
{
    QRect rect = thumbRect(index);
    rect.setHeight(thumb.height() + textHeight);
    return rect;
}

int GridGeometry::indexAt(const QPoint &point) const
{
    if (count <= 0 || point.y() < spacing || point.x() < 0) {
        return -1;
    }
    const int cols = columns();
    const int gap = columnGap();
    const int row = (point.y() - spacing) / rowHeight();
    const int col = (point.x() - gap) / (thumb.width() + gap);
    if (point.x() < gap || col >= cols) {
        return -1;
    }
    const int index = row * cols + col;
    // The cell check rejects points that fall in the spacing below a cell's text.
    if (index >= count || !cellRect(index).contains(point)) {
        return -1;
    }
    return index;
}

QPair<int, int> GridGeometry::indexesInBand(int top, int height) const
{
    if (count <= 0 || height <= 0) {
        return { 0, -1 };
    }
    const int rowStep = rowHeight();
    const int firstRow = std::max(0, (top - spacing) / rowStep);
    const int lastRow = std::max(0, (top + height - 1 - spacing) / rowStep);
    const int cols = columns();
    const int first = firstRow * cols;
    const int last = std::min(count - 1, (lastRow + 1) * cols - 1);
    if (first >= count) {
        return { 0, -1 };
    }
    return { first, last };
}

} // namespace vimbrel::imaging
