// The album and timeline sources as the main window builds them, over a real catalogue and real picture files.
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "core/FileTypes.h"
#include "mainwindow/MainSettings.h"
#include "core/Helpers.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/RefreshAfterEdit.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/SearchSource.h"
#include "mainwindow/browse/TimeLineSource.h"
#include "search/SearchEngine.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture: a temporary catalogue, a temporary picture folder, and a shown
// window holding the three views that one TBrowsing drives. The window also holds a loading label.
class CatalogueSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file type table is cleared and rebuilt, so every test starts from the same table
        // whatever earlier tests left in it.
        FileTypes.Clear();
        BuildFileTypes();
        catalogue.open();
        // The trailing separator matters: names are joined to the folder by plain concatenation,
        // and the shown files' FolderPath is compared with this exact string.
        folder = vimbrel::test::makeTempFolder(QStringLiteral("sources")) + QLatin1Char('/');
        auto *layout = new QVBoxLayout(&window);
        folders = new QTreeView;
        list = new QTreeView;
        loading = new QLabel;
        timeLineTree = new QTreeWidget;
        // The views become children of the window through the layout. TBrowsing only receives
        // pointers to them and reads its settings from the fixture.
        browsing = std::make_unique<TBrowsing>(TBrowsingWidgets { folders, list, loading, timeLineTree }, settings);
        // state and timeLine point into browsing and are only valid until TearDown resets it.
        state = &browsing->State();
        timeLine = &browsing->TimeLine();
        layout->addWidget(folders);
        layout->addWidget(timeLineTree);
        layout->addWidget(list);
        // These views take focus only when clicked, not by tabbing.
        folders->setFocusPolicy(Qt::ClickFocus);
        timeLineTree->setFocusPolicy(Qt::ClickFocus);
        // Timeline errors are collected so tests can check that none occurred and print them if
        // any did.
        QObject::connect(timeLine, &TDbRequestSource::ErrorOccurred, [this](const QString &e) { errors.append(e); });
        // The window is shown so that visibility checks on its children, such as the loading
        // label, can come out true.
        window.show();
    }

    // browsing is released first, while the window, its views and the catalogue still exist.
    void TearDown() override { browsing.reset(); }

    // A picture file with its FILES row, both dated at noon, in an album: the file's own date agrees with its row,
    // so nothing that looks at the file finds it changed and dates its row anew.
    std::int32_t addFile(const QString &name, QDate date, std::int32_t album = 0)
    {
        const QDateTime noon(date, QTime(12, 0));
        EXPECT_TRUE(vimbrel::test::writeJpeg(folder + name, vimbrel::test::jpegSpec(8, 8)));
        QFile file(folder + name);
        // Setting a file time needs an open file. The time is set after writing, so the file's
        // date equals the date written into its row.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(noon, QFileDevice::FileModificationTime));
        // Returns the id that addFileRow gives. The search test uses it as the FILES row ID.
        return catalogue.addFileRow(folder, name, album, noon);
    }

    // Runs a source change and waits for its list.
    template <typename Change> void waitFor(Change change)
    {
        // The spy only counts reports emitted after it exists, and wait() only returns on a new
        // one. So this helper expects the change to report later through the event loop, not
        // inside the call itself.
        QSignalSpy handled(state, &TBrowsingState::ReportHandled);
        change();
        ASSERT_TRUE(handled.wait(20000));
    }

    QStringList shownNames() const
    {
        QStringList out;
        for (const auto &entry : state->ShownFiles()) {
            out.append(entry.Info->FileName);
        }
        return out;
    }

    static QStringList texts(QTreeWidgetItem *parent)
    {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i) {
            out.append(parent->child(i)->text(0));
        }
        return out;
    }

    // This is the single "All images" node. It is null until FillTimeLine has run.
    QTreeWidgetItem *root() const { return timeLineTree->topLevelItem(0); }

    vimbrel::test::TempCatalogue catalogue;
    vimbrel::mainwindow::MainSettings settings = vimbrel::mainwindow::MainSettings::defaults(QString());
    QString folder;
    QStringList errors;
    QWidget window;
    QTreeView *folders = nullptr;
    QTreeView *list = nullptr;
    QLabel *loading = nullptr;
    QTreeWidget *timeLineTree = nullptr;
    std::unique_ptr<TBrowsing> browsing;
    TBrowsingState *state = nullptr;
    TTimeLineSource *timeLine = nullptr;
};

} // namespace

TEST_F(CatalogueSources, TimelineListsYearsMonthsAndDaysWithTheirCountsLevelByLevel)
{
    // Four files fall in 2008 (two on 7 March, one on 9 March, one on 2 November) and one in 2010.
    // These give the counts 4, 3 and 2 expected below.
    addFile(QStringLiteral("a.jpg"), QDate(2008, 3, 7));
    addFile(QStringLiteral("b.jpg"), QDate(2008, 3, 7));
    addFile(QStringLiteral("c.jpg"), QDate(2008, 3, 9));
    addFile(QStringLiteral("d.jpg"), QDate(2008, 11, 2));
    addFile(QStringLiteral("e.jpg"), QDate(2010, 1, 1));
    // ApplyLanguage runs before filling; the captions and month names checked below are the
    // English ones.
    timeLine->ApplyLanguage();
    timeLine->FillTimeLine();
    ASSERT_EQ(timeLineTree->topLevelItemCount(), 1);
    EXPECT_EQ(root()->text(0), "All images");
    // Nothing is read before a level is opened; it still shows an expander.
    EXPECT_EQ(root()->childCount(), 0);
    EXPECT_EQ(root()->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // Expanding reads the children at once; they are checked straight after, with no event loop
    // run in between.
    root()->setExpanded(true);
    EXPECT_EQ(texts(root()), (QStringList { "2008 (Count: 4)", "2010 (Count: 1)" }));
    QTreeWidgetItem *year = root()->child(0);
    year->setExpanded(true);
    EXPECT_EQ(texts(year), (QStringList { "March (Count: 3)", "November (Count: 1)" }));
    QTreeWidgetItem *march = year->child(0);
    march->setExpanded(true);
    EXPECT_EQ(texts(march), (QStringList { "7 (Count: 2)", "9 (Count: 1)" }));
    QTreeWidgetItem *day = march->child(0);
    // A day is the bottom level: it gets no expander and is marked as listed.
    EXPECT_EQ(day->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_TRUE(TTimeLineSource::Data(day)->Listed);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // Choosing a day shows its files; the timeline has no custom order and nothing is pasted into it.
    waitFor([&] { timeLineTree->setCurrentItem(day); });
    EXPECT_EQ(state->SourceKind(), TBrowsingState::SourceTimeline);
    EXPECT_EQ(shownNames(), (QStringList { "a.jpg", "b.jpg" }));
    // The folder path stored with a shown file is the fixture's folder, trailing separator
    // included.
    EXPECT_EQ(state->ShownFiles().Objects(0)->FolderPath, folder);
    EXPECT_EQ(timeLine->Caption(), "TimeLine - Current date: 7/March/2008");
    EXPECT_EQ(timeLine->Paste(), TBrowseSource::TPaste::None);
    EXPECT_FALSE(timeLine->HasCustomOrder());
    // Choosing a year lists every file of that year across its months.
    waitFor([&] { timeLineTree->setCurrentItem(year); });
    EXPECT_EQ(shownNames(), (QStringList { "a.jpg", "b.jpg", "c.jpg", "d.jpg" }));
    EXPECT_EQ(timeLine->Caption(), "TimeLine - Current year: 2008");

    // Expand All reads every level below the node.
    timeLineTree->setCurrentItem(nullptr);
    timeLine->aTimelineNodeCollapseAllExecute();
    EXPECT_FALSE(root()->isExpanded());
    timeLine->aTimelineNodeExpandAllExecute();
    // child(1) is 2010. Its January node was expanded and its day read without anyone opening
    // them.
    EXPECT_TRUE(root()->child(1)->isExpanded());
    EXPECT_EQ(texts(root()->child(1)->child(0)), (QStringList { "1 (Count: 1)" }));
}

TEST_F(CatalogueSources, RefreshingADateBringsTheTreeInStepWithTheCatalogue)
{
    addFile(QStringLiteral("a.jpg"), QDate(2008, 3, 7));
    addFile(QStringLiteral("b.jpg"), QDate(2008, 3, 7));
    addFile(QStringLiteral("c.jpg"), QDate(2008, 3, 9));
    addFile(QStringLiteral("e.jpg"), QDate(2010, 1, 1));
    timeLine->ApplyLanguage();
    timeLine->FillTimeLine();
    timeLine->aTimelineNodeExpandAllExecute();
    QTreeWidgetItem *year = root()->child(0);
    QTreeWidgetItem *march = year->child(0);
    // This is an ASSERT because the steps below index march's children.
    ASSERT_EQ(texts(march), (QStringList { "7 (Count: 2)", "9 (Count: 1)" }));

    // The files of the 7th are gone from the catalogue: the day goes, its month and year count less.
    waitFor([&] { timeLineTree->setCurrentItem(march->child(0)); });
    // The rows are deleted straight in SQL, without telling the source; the picture files stay on
    // disk.
    catalogue.exec(QStringLiteral("DELETE FROM FILES WHERE FILENAME IN ('a.jpg', 'b.jpg')"));
    // The refresh can replace the current day and report inside the call itself. So the spy comes
    // first, and the check below accepts a report already counted or waits for one.
    QSignalSpy handled(state, &TBrowsingState::ReportHandled);
    timeLine->aRefreshCrrTimeLineNodeExecute();
    // Refreshing the current day updates its ancestors too. March drops from 3 to 1 and 2008 from
    // 3 to 1, since a and b were both on the 7th.
    EXPECT_EQ(texts(march), (QStringList { "9 (Count: 1)" }));
    EXPECT_EQ(march->text(0), "March (Count: 1)");
    EXPECT_EQ(year->text(0), "2008 (Count: 1)");
    // The day shown went with its node: the day that became current is shown instead.
    ASSERT_TRUE(handled.count() > 0 || handled.wait(20000));
    // Once the 7th is gone, child(0) is the 9th, which became current and is shown.
    EXPECT_EQ(timeLineTree->currentItem(), march->child(0));
    EXPECT_EQ(shownNames(), QStringList { "c.jpg" });

    // New years are catalogued: refreshing the root puts each at its place, unread, with an expander.
    addFile(QStringLiteral("f.jpg"), QDate(2009, 6, 1));
    addFile(QStringLiteral("g.jpg"), QDate(2011, 2, 3));
    addFile(QStringLiteral("h.jpg"), QDate(2010, 5, 5));
    waitFor([&] { timeLineTree->setCurrentItem(root()); });
    timeLine->aRefreshCrrTimeLineNodeExecute();
    EXPECT_EQ(
        texts(root()), (QStringList { "2008 (Count: 1)", "2009 (Count: 1)", "2010 (Count: 2)", "2011 (Count: 1)" }));
    EXPECT_EQ(root()->child(1)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    EXPECT_EQ(root()->child(1)->childCount(), 0);
    // The year already read has its months read again.
    EXPECT_EQ(texts(root()->child(2)), (QStringList { "January (Count: 1)", "May (Count: 1)" }));

    // A year whose files are all gone disappears.
    catalogue.exec(QStringLiteral("DELETE FROM FILES WHERE FILENAME = 'g.jpg'"));
    // g.jpg was the only 2011 file. Refreshing that year's node removes it from the root; no list
    // is waited for here.
    timeLineTree->setCurrentItem(root()->child(3));
    timeLine->aRefreshCrrTimeLineNodeExecute();
    EXPECT_EQ(texts(root()), (QStringList { "2008 (Count: 1)", "2009 (Count: 1)", "2010 (Count: 2)" }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(CatalogueSources, AlbumShowsItsFilesAndEntersTheHistory)
{
    // AddAlbum takes a name and a parent id and returns the new id. Alps sits under Trips, which
    // is at the top level (parent 0).
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const std::int32_t alps = AddAlbum(QStringLiteral("Alps"), trips);
    addFile(QStringLiteral("t1.jpg"), QDate(2010, 1, 1), trips);
    addFile(QStringLiteral("a1.jpg"), QDate(2010, 1, 2), alps);
    addFile(QStringLiteral("a2.jpg"), QDate(2010, 1, 3), alps);
    // Album 0 is no album; this file is the one "No Albums" shows later.
    addFile(QStringLiteral("none.jpg"), QDate(2010, 1, 4));
    TAlbumSource &albums = browsing->Albums();

    // Path parts are separated by backslashes. The last part matches no album, yet the call
    // succeeds and opens the deepest one found, Alps, as the caption shows.
    waitFor([&] { EXPECT_TRUE(albums.OpenAlbumPath(QStringLiteral("Trips\\Alps\\Nowhere"))); });
    EXPECT_EQ(state->SourceKind(), TBrowsingState::SourceAlbum);
    EXPECT_EQ(albums.AlbumID(), alps);
    EXPECT_EQ(albums.Caption(), "Trips\\Alps");
    EXPECT_EQ(shownNames(), (QStringList { "a1.jpg", "a2.jpg" }));
    EXPECT_TRUE(albums.CurrentHasParent());
    EXPECT_EQ(albums.Paste(), TBrowseSource::TPaste::IntoAlbum);
    // A path whose first part matches no album fails.
    EXPECT_FALSE(albums.OpenAlbumPath(QStringLiteral("Nowhere")));

    // Alps' parent is Trips, a top-level album, so no parent remains.
    waitFor([&] { albums.OpenParentAlbum(); });
    EXPECT_EQ(shownNames(), QStringList { "t1.jpg" });
    EXPECT_FALSE(albums.CurrentHasParent());
    // "No Albums" opens album id 0, the files that belong to no album.
    waitFor([&] { EXPECT_TRUE(albums.OpenAlbumPath(QStringLiteral("No Albums"))); });
    EXPECT_EQ(albums.AlbumID(), 0);
    EXPECT_EQ(shownNames(), QStringList { "none.jpg" });
    // Three visits so far: Alps, Trips, No Albums. Entry 0 is Alps.
    EXPECT_EQ(albums.AlbumNavHistory().HistoryCount(), 3);
    EXPECT_EQ(albums.AlbumNavHistory().PathAt(0), "Trips\\Alps");

    // Opening an entry from the history adds none: the count stays at 3 and going forward becomes
    // possible.
    waitFor([&] { albums.OpenHistoryEntry(0); });
    EXPECT_EQ(albums.AlbumID(), alps);
    EXPECT_EQ(albums.AlbumNavHistory().HistoryCount(), 3);
    EXPECT_TRUE(albums.AlbumNavHistory().CanForward());
}

TEST_F(CatalogueSources, AnAlbumChosenWhileAFolderIsReadGetsTheListsAndAFailedRequestSaysWhy)
{
    const std::int32_t album = AddAlbum(QStringLiteral("One"), 0);
    addFile(QStringLiteral("in-album.jpg"), QDate(2010, 1, 1), album);
    // The 200 files are not in the catalogue; they give the folder read work to do when the album
    // is opened right after it.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(vimbrel::test::writeJpeg(folder + QStringLiteral("f%1.jpg").arg(i), vimbrel::test::jpegSpec(8, 8)));
    }
    QSignalSpy handled(state, &TBrowsingState::ReportHandled);
    browsing->Folders().OpenFolder(folder, {}, true);
    // There is no wait between the two opens; only the album's list is expected to reach the
    // state.
    browsing->Albums().OpenAlbum(album);
    ASSERT_TRUE(handled.wait(20000));
    // A report the folder reader may have posted before it was stopped is served now and dropped.
    QCoreApplication::sendPostedEvents(state);
    // Exactly one report was handled, the album's, even after posted events were flushed.
    EXPECT_EQ(handled.count(), 1);
    EXPECT_EQ(shownNames(), QStringList { "in-album.jpg" });

    // A query on a missing table fails. The error is kept in LastError, the loading label shows it
    // instead of "Loading...", and the list is left empty.
    waitFor([&] { browsing->Albums().StartDbRequest({ QStringLiteral("SELECT * FROM NO_SUCH_TABLE;"), {}, {} }); });
    EXPECT_FALSE(state->LastError().isEmpty());
    EXPECT_TRUE(loading->isVisible());
    EXPECT_NE(loading->text(), "Loading...");
    EXPECT_TRUE(loading->text().contains("NO_SUCH_TABLE")) << loading->text().toStdString();
    EXPECT_EQ(state->ShownFiles().Count(), 0);
}

TEST_F(CatalogueSources, RefreshAfterAnEditInAnAlbumTurnsBackTheChangedFileAndDropsTheDeletedOne)
{
    const std::int32_t album = AddAlbum(QStringLiteral("Edited"), 0);
    for (const char *name : { "p.jpg", "q.jpg", "r.jpg" }) {
        addFile(QString::fromLatin1(name), QDate(2011, 2, 3), album);
    }
    waitFor([&] { browsing->Albums().OpenAlbum(album); });
    ASSERT_EQ(shownNames(), (QStringList { "p.jpg", "q.jpg", "r.jpg" }));
    // Each entry gets its file's real date and an angle of 90. The angle stands for an edit in
    // memory, which should survive the refresh for files that did not change.
    for (const auto &entry : state->ShownFiles()) {
        entry.Info->FileDate = GetFileModifiedDate(folder + entry.Info->FileName);
        entry.Info->Angle = 90;
    }
    // q is rewritten at a different size and dated a minute ahead, so its date no longer matches
    // the stored FileDate.
    ASSERT_TRUE(vimbrel::test::writeJpeg(folder + "q.jpg", vimbrel::test::jpegSpec(16, 8)));
    QFile rewritten(folder + "q.jpg");
    ASSERT_TRUE(rewritten.open(QIODevice::ReadWrite));
    ASSERT_TRUE(rewritten.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    rewritten.close();
    ASSERT_TRUE(QFile::remove(folder + "r.jpg"));

    // Both lists in the result hold full paths: folder plus name.
    const TExternalEditResult result = RefreshAfterExternalEdit(*browsing);
    EXPECT_EQ(result.changed, QStringList { folder + "q.jpg" });
    EXPECT_EQ(result.removed, QStringList { folder + "r.jpg" });
    EXPECT_EQ(shownNames(), (QStringList { "p.jpg", "q.jpg" }));
    const TImageFileList &shown = state->ShownFiles();
    // p keeps its angle and stays unmodified. q is read again: angle 0 and marked modified.
    EXPECT_EQ(shown.Objects(0)->Angle, 90);
    EXPECT_EQ(shown.Objects(0)->Modified, 0);
    EXPECT_EQ(shown.Objects(1)->Angle, 0);
    EXPECT_EQ(shown.Objects(1)->Modified, 1);
    EXPECT_EQ(browsing->Views().Grid()->count(), 2);
}

// The search results are the fourth source: shown from their rows as they are now, so values changed since the
// search show and nothing the results held is written back; shown again after browsing elsewhere.
TEST_F(CatalogueSources, SearchResultsShowTheirRowsAsTheyAreNow)
{
    // a's row id is kept for the UPDATE below.
    const std::int32_t a = addFile(QStringLiteral("a.jpg"), QDate(2020, 1, 1));
    addFile(QStringLiteral("b.jpg"), QDate(2020, 1, 2));
    // The extension criterion "JPG" matches the two .jpg files only, so this png is not among the
    // results.
    addFile(QStringLiteral("other.png"), QDate(2020, 1, 3));
    TSearchSource &search = browsing->Search();
    EXPECT_EQ(browsing->Source(TBrowsingState::SourceSearch), &search);

    // Before any search the source shows an empty list.
    waitFor([&] { search.Open(); });
    EXPECT_EQ(state->SourceKind(), TBrowsingState::SourceSearch);
    EXPECT_TRUE(shownNames().isEmpty());

    TSearchRequest request;
    request.Folders = { folder };
    request.Criteria.Extensions = { QStringLiteral("JPG") };
    TSearchEngine engine(request);
    engine.Run();
    // The engine's results are moved into the source.
    search.SetSearchResults(std::move(engine.SearchResults()));
    ASSERT_EQ(search.SearchResults().Count(), 2);
    // Only the results' copy of a.jpg is changed, while the catalogue row gets rating 5. Opening
    // then shows rating 5 and no caption, both taken from the row.
    TImageFileInfo *stale = search.SearchResults().Objects(search.SearchResults().IndexOf(folder + "a.jpg"));
    stale->Caption = QStringLiteral("stale");
    stale->Modified = 1;
    catalogue.exec(QStringLiteral("UPDATE FILES SET RATING = 5 WHERE ID = %1").arg(a));

    waitFor([&] { search.Open(); });
    EXPECT_EQ(shownNames(), (QStringList { "a.jpg", "b.jpg" }));
    EXPECT_EQ(state->ShownFiles().Objects(0)->Rating, 5);
    EXPECT_TRUE(state->ShownFiles().Objects(0)->Caption.isEmpty());
    EXPECT_EQ(search.Paste(), TBrowseSource::TPaste::IntoFolder);
    EXPECT_FALSE(search.HasCustomOrder());

    // Browsing elsewhere writes back what the shown list changed, and nothing of the results.
    state->ShownFiles().Objects(1)->SetRating(2);
    state->ShownFiles().Objects(1)->Modified = 1;
    waitFor([&] { browsing->Albums().OpenAlbum(0); });
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES WHERE CAPTION = 'stale'")), 0);
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT RATING FROM FILES WHERE FILENAME = 'b.jpg'")), 2);

    // "Last results": the same pictures again, as their rows are now.
    waitFor([&] { search.Open(); });
    EXPECT_EQ(shownNames(), (QStringList { "a.jpg", "b.jpg" }));
    EXPECT_EQ(state->ShownFiles().Objects(1)->Rating, 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
