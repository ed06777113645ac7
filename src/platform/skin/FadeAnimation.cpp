/*
 * Fades a widget in or out by animating a QGraphicsOpacityEffect. It finds any earlier fade
 * through the animation's object name among the widget's direct children. A fade that ends clears
 * the name, removes the effect and deletes its animation, so only a running fade can be found.
 */
#include "platform/skin/FadeAnimation.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace vimbrel::skin {

namespace {

const QString kFadeName = QStringLiteral("skinFade");

} // namespace

QPropertyAnimation *fadeVisibility(QWidget *widget, bool visible, int durationMs)
{
    if (auto *running = widget->findChild<QPropertyAnimation *>(kFadeName, Qt::FindDirectChildrenOnly)) {
        // Jumping to the end finishes the running fade, and its finished handler applies the final
        // visibility before the check below.
        running->setCurrentTime(running->duration());
    }
    // A widget that already has the requested visibility gets no animation.
    if (widget->isHidden() != visible) {
        return nullptr;
    }
    auto *effect = new QGraphicsOpacityEffect(widget);
    // Opacity is set before show(), so a widget fading in never appears at full opacity.
    effect->setOpacity(visible ? 0.0 : 1.0);
    widget->setGraphicsEffect(effect);
    if (visible) {
        widget->show();
    }
    auto *animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setObjectName(kFadeName);
    animation->setDuration(durationMs);
    animation->setStartValue(visible ? 0.0 : 1.0);
    animation->setEndValue(visible ? 1.0 : 0.0);
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget, animation, visible] {
        if (!visible) {
            widget->hide();
        }
        // Removing the effect deletes it; the widget draws directly again.
        widget->setGraphicsEffect(nullptr);
        animation->setObjectName(QString());
        animation->deleteLater();
    });
    animation->start();
    return animation;
}

} // namespace vimbrel::skin
