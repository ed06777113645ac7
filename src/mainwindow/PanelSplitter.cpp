/*
 * A splitter whose handles emit its DoubleClicked signal on a left double click.
 */
#include "mainwindow/PanelSplitter.h"

#include <QMouseEvent>

namespace {

// Keeps the splitter as its own type so it can emit that signal; only the left button emits it.
class Handle : public QSplitterHandle {
public:
    Handle(Qt::Orientation orientation, TPanelSplitter *splitter)
        : QSplitterHandle(orientation, splitter)
        , m_owner(splitter)
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            emit m_owner->DoubleClicked();
        }
    }

private:
    TPanelSplitter *m_owner;
};

} // namespace

TPanelSplitter::TPanelSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
}

QSplitterHandle *TPanelSplitter::createHandle()
{
    return new Handle(orientation(), this);
}
