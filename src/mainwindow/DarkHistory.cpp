// The main window's history commands: back, forward and up over the history of the source shown, with the
// drop-down menus of the back and forward buttons.
#include "mainwindow/DarkMain.h"

#include "core/HistoryList.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/FolderTreeModel.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

// The commands act in the folder and album sources; the timeline and the search results have no history.

void TfrmDark::aPrevHistoryExecute()
{
    // GoBack is false at the oldest entry, so nothing happens there; only the history of the
    // source shown moves, and its entry is then opened.
    if (State().SourceKind() == TBrowsingState::SourceFolder && FolderNavHistory->GoBack()) {
        FolderHistoryItemClick(FolderNavHistory->CurrentIndex());
    } else if (State().SourceKind() == TBrowsingState::SourceAlbum && Browsing->Albums().AlbumNavHistory().GoBack()) {
        AlbumHistoryItemClick(Browsing->Albums().AlbumNavHistory().CurrentIndex());
    }
}

void TfrmDark::aNextHistoryExecute()
{
    // The same as going back, toward newer entries; false at the newest.
    if (State().SourceKind() == TBrowsingState::SourceFolder && FolderNavHistory->GoForward()) {
        FolderHistoryItemClick(FolderNavHistory->CurrentIndex());
    } else if (State().SourceKind() == TBrowsingState::SourceAlbum
        && Browsing->Albums().AlbumNavHistory().GoForward()) {
        AlbumHistoryItemClick(Browsing->Albums().AlbumNavHistory().CurrentIndex());
    }
}

void TfrmDark::aUpExecute()
{
    if (State().SourceKind() == TBrowsingState::SourceAlbum) {
        Browsing->Albums().OpenParentAlbum();
        return;
    }
    if (State().SourceKind() != TBrowsingState::SourceFolder) {
        return;
    }
    // At a top-level folder the parent index is invalid and the current folder stays.
    const QModelIndex parent = drkTreeFolders->currentIndex().parent();
    if (parent.isValid()) {
        drkTreeFolders->setCurrentIndex(parent);
    }
}

void TfrmDark::FolderHistoryItemClick(int index)
{
    // The index is set first, so the path read below and the button states belong to the chosen
    // entry.
    FolderNavHistory->SetCurrentIndex(index);
    // The entry's folder is found again by its path: the tree lists folders anew, so a remembered item may be gone.
    if (Browsing) {
        Browsing->Folders().SetFolderTreePath(FolderNavHistory->PathAt(FolderNavHistory->CurrentIndex()));
    }
    UpdateHistoryButtons(*FolderNavHistory);
}

void TfrmDark::AlbumHistoryItemClick(int index)
{
    TAlbumSource &albums = Browsing->Albums();
    albums.OpenHistoryEntry(index);
    UpdateHistoryButtons(albums.AlbumNavHistory());
}

void TfrmDark::UpdateHistoryButtons(THistoryList &history)
{
    const int current = history.CurrentIndex();
    // The enabled states follow the history's position: Forward needs a newer entry, Back an older
    // one.
    aNextHistory->setEnabled(history.CanForward());
    aPrevHistory->setEnabled(history.CanBack());
    // At most one of folders and albums is true. Up is enabled for a folder with a parent in the
    // tree or for an album that has a parent, and never when the history has no current node.
    const bool folders = &history == FolderNavHistory.get();
    const bool albums = Browsing && &history == &Browsing->Albums().AlbumNavHistory();
    aUp->setEnabled(history.CurrentNode()
        && ((folders && FolderTreeIndex(history.PathAt(current)).parent().isValid())
            || (albums && Browsing->Albums().CurrentHasParent())));
    // The neighbours of the current entry, empty at either end.
    const QString next = history.CanForward() ? history.PathAt(current + 1) : QString();
    const QString previous = history.CanBack() ? history.PathAt(current - 1) : QString();
    // The buttons show their action's hint; without one Qt shows the command's name.
    aNextHistory->setToolTip(next);
    aPrevHistory->setToolTip(previous);
}

void TfrmDark::FillHistoryMenu(QMenu *menu, bool back)
{
    // Emptied on every popup, so the menu always lists the history as it is now; the actions it
    // made before go with it.
    menu->clear();
    const bool folders = State().SourceKind() == TBrowsingState::SourceFolder;
    if (!folders && State().SourceKind() != TBrowsingState::SourceAlbum) {
        return;
    }
    const THistoryList &history = folders ? *FolderNavHistory : Browsing->Albums().AlbumNavHistory();
    const int current = history.CurrentIndex();
    const auto add = [this, menu, &history, folders](int index) {
        QAction *item = menu->addAction(history.PathAt(index));
        item->setData(index);
        // Each item captures its own index and source, so choosing it opens that entry just as a
        // history click would.
        connect(item, &QAction::triggered, this, [this, index, folders] {
            if (folders) {
                FolderHistoryItemClick(index);
            } else {
                AlbumHistoryItemClick(index);
            }
        });
    };
    if (back) {
        // Back lists from the entry just before the current one down to the oldest, so the nearest
        // comes first; forward lists from just after the current one up to the newest.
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
