#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>

#include <vector>

class QPainter;

namespace vimbrel::controls {

// A list of same-sized pictures that controls draw by index (state glyphs, small and large icons). Owned by
// whoever creates it; controls that show it hear changed() and forget it when it is destroyed. Main thread.
class TImageList : public QObject {
    Q_OBJECT
public:
    explicit TImageList(int width = 16, int height = 16, QObject *parent = nullptr);

    int Width() const { return m_size.width(); }
    int Height() const { return m_size.height(); }
    int Count() const { return int(m_images.size()); }
    // Adds the picture scaled to the list's size; its index.
    int Add(const QPixmap &image);
    void Clear();
    // Draws picture index with its top-left at x, y; an index out of range draws nothing.
    void Draw(QPainter &painter, int x, int y, int index) const;

signals:
    void changed();

private:
    QSize m_size;
    std::vector<QPixmap> m_images;
};

} // namespace vimbrel::controls
