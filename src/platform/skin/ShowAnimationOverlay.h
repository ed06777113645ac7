#pragma once

#include "platform/skin/SkinManager.h"

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace vimbrel::skin {

// Plays a window's show animation inside the window, so no compositor is needed: a child covering the
// window shows a picture of it fading in over the window colour (zooming from 94 % too for Aero), then
// deletes itself. Mouse input passes through. Owned by the window; main thread.
class ShowAnimationOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadingMs = 180;
    static constexpr int kAeroMs = 240;

    ShowAnimationOverlay(QWidget *window, ShowAnimation mode);

    // Running from the moment the overlay exists; finishing it deletes the overlay (later).
    QVariantAnimation *animation() const { return m_animation; }
    ShowAnimation mode() const { return m_mode; }
    // The window's picture being faded in; taken again when the window resizes during the animation.
    const QPixmap &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShowAnimation m_mode;
    QPixmap m_picture;
    qreal m_progress = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace vimbrel::skin
