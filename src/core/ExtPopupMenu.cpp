/*
 * Runs the menu modally, then calls DoHide, which invokes OnHide when it is set.
 */
#include "core/ExtPopupMenu.h"

TExtPopupMenu::TExtPopupMenu(QWidget *parent)
    : QMenu(parent)
{
}

void TExtPopupMenu::Popup(int x, int y)
{
    exec(QPoint(x, y));
    DoHide();
}

void TExtPopupMenu::DoHide()
{
    if (OnHide) {
        OnHide(this);
    }
}
