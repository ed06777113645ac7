// The main window's history commands: back, forward and up over the history of the source shown, with the
// drop-down menus of the back and forward buttons.
#include "mainwindow/DarkMain.h"

#include "core/HistoryList.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/FolderTreeModel.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

// The album source keeps AlbumNavHistory and selects in the album tree; its branch of these commands comes with
// the album source. Until then they act in the folder source only.

void TfrmDark::aPrevHistoryExecute()
{
    if (SourceKind != 1 || !FolderNavHistory->GoBack()) {
        return;
    }
    FolderHistoryItemClick(FolderNavHistory->CurrentIndex());
}

void TfrmDark::aNextHistoryExecute()
{
    if (SourceKind != 1 || !FolderNavHistory->GoForward()) {
        return;
    }
    FolderHistoryItemClick(FolderNavHistory->CurrentIndex());
}

void TfrmDark::aUpExecute()
{
    if (SourceKind != 1) {
        return;
    }
    const QModelIndex parent = drkTreeFolders->currentIndex().parent();
    if (parent.isValid()) {
        drkTreeFolders->setCurrentIndex(parent);
    }
}

void TfrmDark::FolderHistoryItemClick(int index)
{
    FolderNavHistory->SetCurrentIndex(index);
    // The entry's folder is found again by its path: the tree lists folders anew, so a remembered item may be gone.
    if (FolderSource) {
        FolderSource->SetFolderTreePath(FolderNavHistory->PathAt(FolderNavHistory->CurrentIndex()));
    }
    UpdateHistoryButtons(*FolderNavHistory);
}

void TfrmDark::UpdateHistoryButtons(THistoryList &history)
{
    const int current = history.CurrentIndex();
    aNextHistory->setEnabled(history.CanForward());
    aPrevHistory->setEnabled(history.CanBack());
    // Album entries are reached through the album tree, which comes with the album source.
    aUp->setEnabled(history.CurrentNode() && &history == FolderNavHistory.get()
        && FolderTreeIndex(history.PathAt(current)).parent().isValid());
    const QString next = history.CanForward() ? history.PathAt(current + 1) : QString();
    const QString previous = history.CanBack() ? history.PathAt(current - 1) : QString();
    // The buttons show their action's hint; without one Qt shows the command's name.
    aNextHistory->setToolTip(next);
    aPrevHistory->setToolTip(previous);
}

void TfrmDark::FillHistoryMenu(QMenu *menu, bool back)
{
    menu->clear();
    if (SourceKind != 1) {
        return;
    }
    const THistoryList &history = *FolderNavHistory;
    const int current = history.CurrentIndex();
    const auto add = [this, menu, &history](int index) {
        QAction *item = menu->addAction(history.PathAt(index));
        item->setData(index);
        connect(item, &QAction::triggered, this, [this, index] { FolderHistoryItemClick(index); });
    };
    if (back) {
        for (int i = current - 1; i >= 0; --i) {
            add(i);
        }
    } else {
        for (int i = current + 1; i < history.HistoryCount(); ++i) {
            add(i);
        }
    }
}

void TfrmDark::PrevMenuPopup()
{
    FillHistoryMenu(PrevMenu, true);
}

void TfrmDark::NextMenuPopup()
{
    FillHistoryMenu(NextMenu, false);
}
