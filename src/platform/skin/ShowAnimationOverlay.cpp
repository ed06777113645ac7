/*
 * Plays a window's show animation on a child widget that covers the window. The constructor grabs
 * a picture of the window, then a 0-to-1 animation drives m_progress and repaints on each step;
 * its finished signal hides and deletes the overlay. paintEvent draws the window colour, then the
 * picture at m_progress opacity, growing from 94 % of the size in Aero mode. While the animation
 * runs, the event filter on the window takes the picture again on a resize and keeps the overlay
 * on top when children are added.
 */
#include "platform/skin/ShowAnimationOverlay.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vimbrel::skin {

ShowAnimationOverlay::ShowAnimationOverlay(QWidget *window, ShowAnimation mode)
    : QWidget(window)
    , m_mode(mode)
    , m_picture(window->grab())
{
    setObjectName(QStringLiteral("skinShowAnimation"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // paintEvent fills the whole rect with the window colour before drawing, so Qt need not paint
    // anything beneath the overlay.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(window->rect());
    window->installEventFilter(this);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(mode == ShowAnimation::Aero ? kAeroMs : kFadingMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        // deleteLater defers the deletion to the event loop, so the overlay and its child
        // animation are not destroyed while finished is still being emitted.
        deleteLater();
    });
    raise();
    show();
    m_animation->start();
}

void ShowAnimationOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setOpacity(m_progress);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (m_mode == ShowAnimation::Aero) {
        // The scale runs from 0.94 at progress 0 to 1.0 at progress 1. At 0.5 it is 0.97, so a
        // 400-pixel-wide window is drawn 388 pixels wide, centred.
        const qreal scale = 0.94 + 0.06 * m_progress;
        const QSizeF size = QSizeF(rect().size()) * scale;
        const QRectF target(QPointF(rect().center()) - QPointF(size.width() / 2, size.height() / 2), size);
        painter.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
    } else {
        painter.drawPixmap(rect(), m_picture);
    }
}

bool ShowAnimationOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && m_animation->state() == QAbstractAnimation::Running) {
        if (event->type() == QEvent::Resize) {
            // Windows that size themselves as they show (message boxes) would otherwise show a stale
            // picture: take it again without the overlay in it.
            hide();
            m_picture = parentWidget()->grab();
            setGeometry(parentWidget()->rect());
            show();
        } else if (event->type() == QEvent::ChildAdded) {
            // A child added after the overlay would stack above it, so raising keeps the overlay
            // covering the whole window.
            raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vimbrel::skin
