#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

// Presses a window's Help button when F1 is released: the key goes to whichever control has the focus, so the
// window and all its controls are watched. A child of the window; main thread.
class THelpKey : public QObject {
public:
    // Watches window and the controls it holds now.
    THelpKey(QWidget *window, QAbstractButton *helpButton);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractButton *m_button;
};
