/*
 * Keeps pictures, all resized to one fixed size, in the order added; an index from Add stays valid
 * until Clear, and changed follows each Add and Clear.
 */
#include "controls/ImageList.h"

#include <QPainter>

namespace vimbrel::controls {

TImageList::TImageList(int width, int height, QObject *parent)
    : QObject(parent)
    , m_size(width, height)
{
}

int TImageList::Add(const QPixmap &image)
{
    // Wrong-sized pictures are stretched, ignoring aspect: a 32x16 picture in a 16x16 list is
    // squeezed.
    m_images.push_back(
        image.size() == m_size ? image : image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    emit changed();
    return Count() - 1;
}

void TImageList::Clear()
{
    m_images.clear();
    emit changed();
}

void TImageList::Draw(QPainter &painter, int x, int y, int index) const
{
    if (index >= 0 && index < Count()) {
        painter.drawPixmap(x, y, m_images[std::size_t(index)]);
    }
}

} // namespace vimbrel::controls
