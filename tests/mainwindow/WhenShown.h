#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Runs action once the widget has been shown, from the event loop that shows it (a modal dialog's own loop).
inline void whenShown(QWidget *widget, std::function<void()> action)
{
    struct Filter : QObject {
        std::function<void()> action;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, watched, action);
                deleteLater();
            }
            return false;
        }
    };
    auto *filter = new Filter;
    filter->action = std::move(action);
    widget->installEventFilter(filter);
}
