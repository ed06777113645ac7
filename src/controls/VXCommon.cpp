#include "controls/VXCommon.h"

#include <QImage>
#include <QPainter>

namespace vimbrel::controls {

TVXSkinedControl::TVXSkinedControl(QWidget *parent)
    : QFrame(parent)
    , m_glue(new SkinGlue(this))
{
}

TVXSkinedControl::~TVXSkinedControl()
{
    m_destroying = true;
}

void TVXSkinedControl::paintEvent(QPaintEvent *event)
{
    if (m_destroying || m_painting) {
        return;
    }
    m_painting = true;
    const QRect client = contentsRect();
    if (!client.isEmpty()) {
        QImage picture(client.size(), QImage::Format_RGB32);
        PaintControl(picture);
        QPainter painter(this);
        painter.drawImage(client.topLeft(), picture);
    }
    m_painting = false;
    QFrame::paintEvent(event);
}

void TVXSkinedControl::PaintControl(QImage &picture)
{
    PaintBackground(picture, contentsRect().topLeft());
}

void TVXSkinedControl::PaintBackground(QImage &picture, QPoint source)
{
    const QImage &background = m_glue->SkinData().background();
    if (background.isNull()) {
        picture.fill(Color());
        return;
    }
    QPainter painter(&picture);
    painter.drawImage(QPoint(0, 0), background, QRect(source, picture.size()));
}

} // namespace vimbrel::controls
