/*
 * Makes F1 act as a click on a window's Help button: the filter sits on the window and the
 * controls it held when built, and a released F1 clicks the button and is consumed.
 */
#include "dialogs/HelpKey.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QWidget>

THelpKey::THelpKey(QWidget *window, QAbstractButton *helpButton)
    : QObject(window)
    , m_button(helpButton)
{
    window->installEventFilter(this);
    for (QWidget *child : window->findChildren<QWidget *>()) {
        child->installEventFilter(this);
    }
}

bool THelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        m_button->click();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
