#pragma once

#include <QMenu>

#include <functional>

// A popup menu that reports when it has closed, whether a command was chosen or the menu was dismissed.
class TExtPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TExtPopupMenu(QWidget *parent = nullptr);

    // Shows the menu at the global position, returns when it has closed (a chosen command has run), then DoHide.
    void Popup(int x, int y);

    // Called with the menu as sender after every Popup.
    std::function<void(QObject *Sender)> OnHide;

protected:
    virtual void DoHide();
};
