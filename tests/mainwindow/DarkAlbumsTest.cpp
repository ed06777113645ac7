// The main window with the album and timeline sources over a real catalogue: the history commands across a
// folder and an album, the caption, the stored selection, custom order in an album and the timeline's sort box.
#include "catalogue/BaseFunc.h"
#include "catalogue/workers/SortObject.h"
#include "core/HistoryList.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/TimeLineSource.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "platform/registry/Registry.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/CatalogueWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using vimbrel::mainwindow::MainSettings;
using vimbrel::registry::Registry;

namespace {

class DarkAlbums : public CatalogueWindowTest {};

} // namespace

TEST_F(DarkAlbums, BackAndForwardFollowTheHistoryOfTheSourceShownAcrossAFolderAndAnAlbum)
{
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const std::int32_t alps = AddAlbum(QStringLiteral("Alps"), trips);
    const QString one = makeFolder(QStringLiteral("one"), { "t.jpg" }, trips);
    const QString two = makeFolder(QStringLiteral("two"), { "a.jpg" }, alps);
    start();
    TAlbumSource &albums = dark->Browsing->Albums();
    const auto openFolder
        = [this](const QString &path) { waitFor([&] { dark->Browsing->Folders().SetFolderTreePath(path); }); };
    const auto trigger = [this](QAction *action) { waitFor([action] { action->trigger(); }); };

    openFolder(one);
    openFolder(two);
    waitFor([&] { albums.OpenAlbum(trips); });
    waitFor([&] { albums.OpenAlbum(alps); });
    EXPECT_EQ(dark->windowTitle(), "Vimbrel - Album: [Trips\\Alps]");
    EXPECT_EQ(dark->comboSortImages->count(), 13);
    EXPECT_EQ(dark->tbBack->toolTip(), "Trips");
    EXPECT_TRUE(dark->aUp->isEnabled());
    EXPECT_FALSE(dark->aNextHistory->isEnabled());
    dark->PrevMenuPopup();
    ASSERT_EQ(dark->PrevMenu->actions().size(), 1);
    EXPECT_EQ(dark->PrevMenu->actions()[0]->text(), "Trips");

    // Back in the album source goes to the album before, not to a folder.
    trigger(dark->aPrevHistory);
    EXPECT_EQ(albums.AlbumID(), trips);
    EXPECT_EQ(shownNames(), QStringList { "t.jpg" });
    EXPECT_EQ(dark->windowTitle(), "Vimbrel - Album: [Trips]");
    EXPECT_FALSE(dark->aUp->isEnabled());
    EXPECT_TRUE(dark->aNextHistory->isEnabled());

    // The folder source is shown again: its own history goes back.
    waitFor([this] { dark->Browsing->Folders().drkTreeFoldersClick(); });
    EXPECT_EQ(dark->State().SourceKind(), TBrowsingState::SourceFolder);
    EXPECT_EQ(dark->windowTitle(), "Vimbrel - Folder: [" + two + "]");
    trigger(dark->aPrevHistory);
    EXPECT_EQ(dark->State().CurrentFolder(), one);
    EXPECT_EQ(albums.AlbumNavHistory().HistoryCount(), 2);
    EXPECT_EQ(albums.AlbumNavHistory().CurrentIndex(), 0);

    // And forward in the album source again.
    waitFor([&] { albums.Open(); });
    trigger(dark->aNextHistory);
    EXPECT_EQ(albums.AlbumID(), alps);
    EXPECT_EQ(shownNames(), QStringList { "a.jpg" });
    // Up opens the parent album, which enters the history.
    trigger(dark->aUp);
    EXPECT_EQ(albums.AlbumID(), trips);
    EXPECT_EQ(albums.AlbumNavHistory().HistoryCount(), 3);

    // The album shown last is stored and shown again at the next start.
    waitFor([&] { albums.OpenAlbum(alps); });
    dark.reset();
    {
        Registry registry;
        MainSettings stored = MainSettings::defaults(QString());
        stored.read(registry);
        EXPECT_EQ(stored.SelectionType, 1);
        EXPECT_EQ(stored.CrrSelection, "Trips\\Alps");
    }
    start(true);
    EXPECT_EQ(dark->State().SourceKind(), TBrowsingState::SourceAlbum);
    EXPECT_EQ(dark->Browsing->Albums().AlbumID(), alps);
    EXPECT_EQ(shownNames(), QStringList { "a.jpg" });
}

TEST_F(DarkAlbums, DroppedThumbnailsInAnAlbumKeepTheirOrderInTheAlbum)
{
    const std::int32_t album = AddAlbum(QStringLiteral("Order"), 0);
    const QString folder = makeFolder(QStringLiteral("order"), { "a.jpg", "b.jpg", "c.jpg" }, album);
    start();
    waitFor([&] { dark->Browsing->Albums().OpenAlbum(album); });
    ASSERT_EQ(shownNames(), (QStringList { "a.jpg", "b.jpg", "c.jpg" }));

    vimbrel::imaging::ThumbnailGrid *grid = dark->Browsing->Views().Grid();
    grid->selectAt(2, false);
    dark->DropOnGrid(0);
    EXPECT_EQ(shownNames(), (QStringList { "c.jpg", "a.jpg", "b.jpg" }));
    EXPECT_EQ(dark->comboSortImages->currentIndex(), 12);

    // Written as the album order (stored plus one) when another source starts; the folder order stays unset.
    waitFor([&] { dark->Browsing->Folders().SetFolderTreePath(folder); });
    EXPECT_EQ(catalogue.scalar("SELECT ALBUMINDEX FROM FILES WHERE FILENAME = 'c.jpg'"), 1);
    EXPECT_EQ(catalogue.scalar("SELECT ALBUMINDEX FROM FILES WHERE FILENAME = 'b.jpg'"), 3);
    EXPECT_EQ(catalogue.scalar("SELECT FOLDERINDEX FROM FILES WHERE FILENAME = 'c.jpg'"), 0);
    waitFor([&] { dark->Browsing->Albums().OpenAlbum(album); });
    EXPECT_EQ(shownNames(), (QStringList { "c.jpg", "a.jpg", "b.jpg" }));
}

TEST_F(DarkAlbums, TimelineNodeShowsItsFilesWithoutCustomSortAndNamesTheDateInTheCaption)
{
    const QString folder = makeFolder(QStringLiteral("dated"), { "x.jpg" }, 0);
    start();
    ASSERT_EQ(dark->tvTimeLine->topLevelItemCount(), 1);
    QTreeWidgetItem *all = dark->tvTimeLine->topLevelItem(0);
    EXPECT_EQ(all->text(0), "All images");
    all->setExpanded(true);
    ASSERT_EQ(all->childCount(), 1);
    EXPECT_EQ(all->child(0)->text(0), "2012 (Count: 1)");
    all->child(0)->setExpanded(true);
    QTreeWidgetItem *april = all->child(0)->child(0);
    EXPECT_EQ(april->text(0), "April (Count: 1)");

    waitFor([&] { dark->tvTimeLine->setCurrentItem(april); });
    EXPECT_EQ(shownNames(), QStringList { "x.jpg" });
    EXPECT_EQ(dark->comboSortImages->count(), 12);
    EXPECT_EQ(dark->windowTitle(), "Vimbrel - TimeLine - Current year: 2012, Current month: April");
    // Choosing a date is no selection to store and enters no history.
    EXPECT_EQ(dark->Settings().SelectionType, 0);
    EXPECT_EQ(dark->FolderNavHistory->HistoryCount(), 0);
    EXPECT_EQ(dark->Browsing->Albums().AlbumNavHistory().HistoryCount(), 0);

    // The folder source brings "Custom Sort" back.
    waitFor([&] { dark->Browsing->Folders().SetFolderTreePath(folder); });
    EXPECT_EQ(dark->comboSortImages->count(), 13);
}
