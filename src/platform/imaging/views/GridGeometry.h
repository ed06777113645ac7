#pragma once

#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vimbrel::imaging {

// Where the cells of a thumbnail grid lie, in content coordinates (y grows down the whole list). Columns are
// spread evenly over the width; a cell is the thumbnail box with its text lines below it.
struct GridGeometry {
    QSize thumb { 120, 120 };
    int textHeight = 0;
    int spacing = 8;
    int width = 0;
    int count = 0;

    int columns() const;
    int rows() const;
    // Horizontal gap between columns and at both edges.
    int columnGap() const;
    int rowHeight() const { return thumb.height() + textHeight + spacing; }
    int contentHeight() const;
    // The thumbnail box of an index, and the box with its text lines.
    QRect thumbRect(int index) const;
    QRect cellRect(int index) const;
    // The index whose cell holds the point, or -1 (gaps and the space after the last cell hold none).
    int indexAt(const QPoint &point) const;
    // First and last index of the rows that meet the band [top, top + height); first > last when none.
    QPair<int, int> indexesInBand(int top, int height) const;
    int rowOf(int index) const;
};

} // namespace vimbrel::imaging
