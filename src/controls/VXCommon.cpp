/*
 * Paints the skinned base control through an off-screen picture. paintEvent fills a picture the
 * size of the client area with Color, lets the virtual PaintControl draw into it and copies it to
 * the client's top-left, and then QFrame draws the frame. By default PaintControl copies the
 * matching part of the skin background through PaintBackground.
 */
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
    // A repaint that comes in while a picture is being drawn is dropped, and so is one that comes
    // in after the destructor set its flag.
    if (m_destroying || m_painting) {
        return;
    }
    m_painting = true;
    const QRect client = contentsRect();
    if (!client.isEmpty()) {
        // Drawn at the screen's pixel ratio, so the control stays sharp on a high-density screen.
        const qreal ratio = devicePixelRatioF();
        QImage picture(client.size() * ratio, QImage::Format_RGB32);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Color());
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
    painter.drawImage(QPoint(0, 0), background, QRect(source, picture.deviceIndependentSize().toSize()));
}

} // namespace vimbrel::controls
