/*
 * Tests the main window's browsing part over a temporary catalogue and real folders of generated
 * pictures. The Browse fixture builds TBrowsing from a folder tree view, a list view and a loading
 * label, as the window does. It collects both error signals in one list and opens folders through
 * the folder source, waiting for the state's ReportHandled. The tests then check what reaches the
 * thumbnail grid, the detail list model, the records of the shown and source lists, and the
 * catalogue rows written back when a folder is left, edited, saved or refreshed. Standalone tests
 * cover frame scaling, the size menu and the folder tree model.
 */
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "platform/db/DatabaseLock.h"
#include "catalogue/ImageFileList.h"
#include "catalogue/workers/CustomOrder.h"
#include "catalogue/workers/ListWorker.h"
#include "catalogue/workers/SortObject.h"
#include "catalogue/workers/ThreadFolderOpening.h"
#include "catalogue/workers/Thumbnails.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "core/FileTypes.h"
#include "core/Helpers.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/FolderTreeModel.h"
#include "mainwindow/browse/RefreshAfterEdit.h"
#include "mainwindow/browse/SaveChangedRecords.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using vimbrel::imaging::ThumbnailGrid;

namespace {

// Names the nearest of six reference colours by the sum of absolute channel differences, so a
// pixel softened by scaling still gets a name. For example, (250, 10, 5) is 5 + 10 + 5 = 20 from
// red and much further from the rest, so it gives "red". Only a strictly smaller distance replaces
// the best one, so ties keep the earlier entry.
QString colourAt(const QImage &image, const QPoint &point)
{
    const QColor c = image.pixelColor(point);
    // The grey entry is the colour the tests expect wherever a transparent area lands on the
    // grid's background.
    const std::pair<const char *, QColor> known[] = { { "red", Qt::red }, { "green", Qt::green }, { "blue", Qt::blue },
        { "yellow", Qt::yellow }, { "black", Qt::black }, { "grey", QColor(83, 83, 83) } };
    const char *best = "";
    // Starting at INT_MAX means the first entry always replaces the empty name, so the result is
    // never empty.
    int bestDistance = INT_MAX;
    for (const auto &[name, colour] : known) {
        const int d = std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
            + std::abs(c.blue() - colour.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    return QString::fromLatin1(best);
}

// Collects the bare file names in list order, e.g. ".." and "only.jpg", for comparing whole lists
// at once.
QStringList names(const TImageFileList &list)
{
    QStringList out;
    for (const auto &entry : list) {
        out.append(entry.Info->FileName);
    }
    return out;
}

// The window's browsing part as the main window makes it, over a real catalogue and real folders.
class Browse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file types are rebuilt for each test, so the list's Type column is compared against
        // the same known descriptions every time.
        FileTypes.Clear();
        BuildFileTypes();
        // The catalogue is opened before any folder is read, because reading and leaving folders
        // write rows that tests load back with LoadFileRecord.
        catalogue.open();
        root = vimbrel::test::makeTempFolder(QStringLiteral("browse"));

        // Tiles start at 120; the size test expects the grid to stay at 120 × 120 until its timer
        // fires.
        settings.ThumbSize = 120;
        window.resize(900, 700);
        auto *layout = new QVBoxLayout(&window);
        list = new QTreeView;
        tree = new QTreeView;
        loading = new QLabel;
        // The browsing part writes into this fixture's settings object: the size test sees
        // settings.ThumbSize change after moving the track.
        browsing = std::make_unique<TBrowsing>(TBrowsingWidgets { tree, list, loading }, settings);
        // These pointers lead into browsing and stay valid only until TearDown resets it.
        state = &browsing->State();
        views = &browsing->Views();
        folderSource = &browsing->Folders();
        // Both error signals feed one list, which the tests that leave or save a folder expect to
        // stay empty.
        QObject::connect(
            views, &TBrowseViews::ErrorOccurred, [this](const QString &message) { errors.append(message); });
        QObject::connect(
            state, &TBrowsingState::ErrorOccurred, [this](const QString &message) { errors.append(message); });
        layout->addWidget(tree);
        layout->addWidget(views->Grid(), 3);
        layout->addWidget(list, 1);
        // The label becomes a child of the grid, so it is drawn over the grid's area rather than
        // taking a place in the layout.
        loading->setParent(views->Grid());
        views->SetLoadingLabel(loading);
        // A view focused without a current item makes its first item current, which would open the home folder.
        tree->setFocusPolicy(Qt::ClickFocus);
        window.show();
    }

    // Browsing is torn down here, while the window, its views and the catalogue still exist.
    void TearDown() override { browsing.reset(); }

    // A folder of pictures and subfolders under the test's root.
    QString makeFolder(const QString &name, const QStringList &pictures, const QStringList &subfolders = {})
    {
        // The path ends in a separator, which is also the form the state reports in CurrentFolder.
        const QString path = root + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(path);
        for (const QString &sub : subfolders) {
            QDir().mkpath(path + sub);
        }
        for (const QString &picture : pictures) {
            // Every picture is 64 × 48; the sizes test reads these dimensions back from the
            // records.
            EXPECT_TRUE(vimbrel::test::writeJpeg(path + picture, vimbrel::test::jpegSpec(64, 48)));
        }
        return path;
    }

    // Opens a folder through the tree and waits for its report.
    void open(const QString &path)
    {
        // The spy exists before the path is set, so a report delivered during the call is still
        // counted.
        QSignalSpy opened(state, &TBrowsingState::ReportHandled);
        folderSource->SetFolderTreePath(path);
        // Inside this helper, a failed ASSERT returns only from open, not from the test, and the
        // test goes on.
        ASSERT_TRUE(opened.wait(20000)) << path.toStdString();
    }

    // Reads through the list model, so a value edited on a record shows up without any refresh.
    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        return views->ListModel()->index(row, column).data(role);
    }

    // These return references into the state, so the tests change records in place and see the
    // state's own lists.
    TImageFileList &shown() { return state->ShownFiles(); }
    TImageFileList &source() { return state->SourceFiles(); }

    vimbrel::test::TempCatalogue catalogue;
    QString root;
    vimbrel::mainwindow::MainSettings settings = vimbrel::mainwindow::MainSettings::defaults(QString());
    QStringList errors;

    QWidget window;
    QTreeView *list = nullptr;
    QTreeView *tree = nullptr;
    QLabel *loading = nullptr;
    std::unique_ptr<TBrowsing> browsing;
    TBrowsingState *state = nullptr;
    TBrowseViews *views = nullptr;
    TFolderSource *folderSource = nullptr;
};

} // namespace

TEST(ScaleFrameBitmap, KeepsCornersStretchesEdgesAndBlacksTheCentre)
{
    QImage frame(120, 120, QImage::Format_ARGB32);
    // Transparent pixels come out as the grid's grey after scaling, which colourAt names "grey".
    frame.fill(Qt::transparent); // flattened onto the grid's grey
    frame.setPixelColor(0, 0, Qt::red);
    frame.setPixelColor(119, 119, Qt::blue);
    for (int y = 0; y < 20; ++y) {
        frame.setPixelColor(20, y, Qt::green); // the top edge's source column
    }
    for (int x = 0; x < 20; ++x) {
        frame.setPixelColor(x, 20, Qt::yellow); // the left edge's source row
    }
    // For a 120 × 120 frame scaled to 150 × 170, the 20-pixel corners are copied, the edges are
    // stretched and the centre is filled with black.
    const QImage out = TBrowseViews::ScaleFrameBitmap(frame, 150, 170);
    ASSERT_EQ(out.size(), QSize(150, 170));
    struct Case {
        QPoint at;
        const char *colour;
    };
    // Worked out for W = 150: the top edge's source column is stretched from x = 20 to W − 21 =
    // 129, and from x = 130 the source's top-right corner (transparent, hence grey) begins. In the
    // same way the left edge's row reaches y = H − 21 = 149. The point (19, 19) lies inside the
    // top-left corner, away from the red pixel, so it is grey.
    const Case cases[] = {
        { { 0, 0 }, "red" },
        { { 149, 169 }, "blue" },
        { { 20, 5 }, "green" },
        { { 129, 5 }, "green" }, // stretched to W - 21
        { { 130, 5 }, "grey" }, // the top-right corner again
        { { 5, 20 }, "yellow" },
        { { 5, 149 }, "yellow" }, // stretched to H - 21
        { { 75, 85 }, "black" },
        { { 19, 19 }, "grey" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(colourAt(out, c.at), c.colour) << c.at.x() << "," << c.at.y();
    }
    // A frame that is not square (100 × 120) gives a null image instead of a scaled one.
    EXPECT_TRUE(TBrowseViews::ScaleFrameBitmap(QImage(100, 120, QImage::Format_RGB32), 120, 120).isNull());
}

TEST(ThumbSizeMenu, MarksOnlyTheFiveSizes)
{
    // Positions 0, 20, 50, 80 and 100 map to menu items 0 to 4; any other position, such as 60 or
    // 1, gives −1, so no item is marked.
    const std::pair<int, int> cases[]
        = { { 0, 0 }, { 20, 1 }, { 50, 2 }, { 80, 3 }, { 100, 4 }, { 60, -1 }, { 1, -1 } };
    for (const auto &[position, item] : cases) {
        EXPECT_EQ(TBrowseViews::SizeMenuItemFor(position), item) << position;
    }
}

TEST(FolderTreeModel, ListsFoldersOnlyUnderItsRootsAndReachesHiddenOnes)
{
    const QString base = vimbrel::test::makeTempFolder(QStringLiteral("tree"));
    QDir().mkpath(base + QStringLiteral("/b/inner"));
    QDir().mkpath(base + QStringLiteral("/A"));
    QDir().mkpath(base + QStringLiteral("/.hidden/deep"));
    ASSERT_TRUE(vimbrel::test::writeJpeg(base + QStringLiteral("/picture.jpg")));
    const QString other = vimbrel::test::makeTempFolder(QStringLiteral("other"));
    // (No QAbstractItemModelTester here: it fetches children from inside its rowsInserted checks, which a model
    // that lists a level synchronously reports as a nested change.)
    TFolderTreeModel model({ base, other });
    // The two given roots become the two top rows, in the order they were passed.
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex top = model.index(0, 0);
    // PathOf always ends the path with a separator.
    EXPECT_EQ(model.PathOf(top), base + QLatin1Char('/'));
    EXPECT_TRUE(model.hasChildren(top));
    // Children are listed on fetchMore, so the level is read before rowCount(top) is checked.
    model.fetchMore(top);
    // Of the four entries under base, the picture file and the .hidden folder are left out,
    // leaving A and b.
    ASSERT_EQ(model.rowCount(top), 2); // no file, no hidden folder
    EXPECT_EQ(model.index(0, 0, top).data().toString(), "A");
    EXPECT_EQ(model.index(1, 0, top).data().toString(), "b");
    // A has no subfolders, so it reports no children.
    EXPECT_FALSE(model.hasChildren(model.index(0, 0, top)));

    // IndexOf reaches b/inner without any earlier fetchMore on b, and it accepts a path with or
    // without the trailing separator.
    const QModelIndex inner = model.IndexOf(base + QStringLiteral("/b/inner"));
    EXPECT_EQ(model.PathOf(inner), base + QStringLiteral("/b/inner/"));
    // A hidden folder is not listed among its parent's rows, but an explicit path to it still gets
    // an item.
    const QModelIndex deep = model.IndexOf(base + QStringLiteral("/.hidden/deep/"));
    EXPECT_EQ(model.PathOf(deep), base + QStringLiteral("/.hidden/deep/"));
    // A missing tail ends at the deepest existing folder; a path outside the roots has no item.
    EXPECT_EQ(model.PathOf(model.IndexOf(base + QStringLiteral("/b/gone/x"))), base + QStringLiteral("/b/"));
    EXPECT_FALSE(model.IndexOf(QStringLiteral("/usr")).isValid());
    // The home folder comes before the file system's root, which holds everything else.
    TFolderTreeModel standard;
    ASSERT_EQ(standard.rowCount(), 2);
    EXPECT_EQ(standard.PathOf(standard.index(0, 0)), QDir::homePath() + QLatin1Char('/'));
    EXPECT_EQ(standard.PathOf(standard.IndexOf(base)), base + QLatin1Char('/'));
    // The test expects makeTempFolder's folders to lie two levels below the home folder, so base
    // is found under the home row.
    EXPECT_EQ(standard.IndexOf(base).parent().parent(), standard.index(0, 0));
    // /usr lies outside home, so it resolves under the root row.
    EXPECT_EQ(standard.PathOf(standard.IndexOf(QStringLiteral("/usr"))), QStringLiteral("/usr/"));
}

TEST_F(Browse, FolderFillsTheGridWithParentFoldersThenFilesAndTheListWithTheirTexts)
{
    const QString path = makeFolder(QStringLiteral("f"), { "c.jpg", "a.jpg", "b.jpg" }, { "zeta", "alpha" });
    open(path);
    EXPECT_TRUE(state->GridFilled());
    EXPECT_FALSE(state->SceneFilled());
    EXPECT_FALSE(loading->isVisible());
    ThumbnailGrid *grid = views->Grid();
    // Six tiles: ".." first, then the subfolders alpha and zeta, then the three files in name
    // order.
    ASSERT_EQ(grid->count(), 6);
    const QStringList expected { "..", "alpha", "zeta", "a.jpg", "b.jpg", "c.jpg" };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(grid->bottomText(i), expected[i]) << i;
        EXPECT_EQ(grid->isFile(i), i >= 3) << i;
    }
    EXPECT_EQ(grid->fileName(3), path + "a.jpg");
    // Right after a folder opens, only the ".." tile is selected.
    EXPECT_EQ(grid->selectedIndexes(), QList<int> { 0 });

    // The detail list is a virtual list over the same records.
    QAbstractItemModelTester tester(views->ListModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The thumbnail loader would take the names as they are queued: stopped, the queue shows what was queued.
    browsing->Thumbs().Stop();
    // Showing the 3D view fills the detail list from the shown records.
    views->Show3DView();
    ASSERT_EQ(views->ListModel()->rowCount(), 6);
    EXPECT_EQ(cell(0, TDetailListModel::ColName).toString(), "..");
    EXPECT_EQ(cell(0, TDetailListModel::ColType).toString(), "[Folder]");
    // Folders show an empty size.
    EXPECT_EQ(cell(1, TDetailListModel::ColSize).toString(), "");
    EXPECT_EQ(cell(3, TDetailListModel::ColName).toString(), "a.jpg");
    EXPECT_EQ(cell(3, TDetailListModel::ColType).toString(), FileTypes.Description(GetFileTypeIndex(u"a.jpg")));
    EXPECT_EQ(cell(3, TDetailListModel::ColDimensions).toString(), ""); // not known until a thumbnail is made
    EXPECT_EQ(cell(3, TDetailListModel::ColSize).toString(), FormatFileSize(QFileInfo(path + "a.jpg").size()));
    EXPECT_FALSE(cell(3, TDetailListModel::ColDate).toString().isEmpty());
    EXPECT_EQ(cell(3, TDetailListModel::ColRating, TDetailListModel::RatingRole).toInt(), 0);
    // Files carry a rating of 0; rows for folders have no rating value at all.
    EXPECT_FALSE(cell(0, TDetailListModel::ColRating, TDetailListModel::RatingRole).isValid());
    // The list model reads the record each time, so setting Width and Height is enough for "640 x
    // 480" to appear.
    shown().Objects(4)->Width = 640;
    shown().Objects(4)->Height = 480;
    EXPECT_EQ(cell(4, TDetailListModel::ColDimensions).toString(), "640 x 480");
    // Filling the list for the 3D view queued the files around the current one, folders left out.
    std::lock_guard lock(state->LoadingQueueLock());
    // Only the three files are queued; ".." at row 0 is left out.
    EXPECT_EQ(state->LoadingQueue(), (QStringList { path + "a.jpg", path + "b.jpg", path + "c.jpg" }));
}

TEST_F(Browse, DrawsARecordsTurnAndMirrorOnItsThumbnail)
{
    const QString path = root + QStringLiteral("/turn/");
    QDir().mkpath(path);
    ASSERT_TRUE(vimbrel::test::writePng(path + "q.png", vimbrel::test::quarters(240)));
    open(path);
    ThumbnailGrid *grid = views->Grid();
    ASSERT_EQ(grid->count(), 2);
    // Row 0 is "..", so the single picture is row 1.
    TImageFileInfo *record = shown().Objects(1);
    // The turn and the mirror are set on the record before the thumbnail is drawn, and drawing
    // applies both.
    record->Angle = 90;
    record->VFliped = 1;
    QSignalSpy ready(grid, &ThumbnailGrid::visibleThumbnailsReady);
    // The spy is created before the check, so a signal sent in between is not missed.
    if (!grid->allVisibleReady()) {
        ASSERT_TRUE(ready.wait(10000));
    }
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect area = grid->pictureArea().translated(grid->visualRect(1).topLeft());
    // With a picture area 120 wide, q = 30, so each sample falls inside one quadrant, away from
    // the borders between colours.
    const int q = area.width() / 4;
    // Turned clockwise (blue comes to the top left), then mirrored left to right.
    EXPECT_EQ(colourAt(shot, area.topLeft() + QPoint(q, q)), "red");
    EXPECT_EQ(colourAt(shot, area.topRight() + QPoint(-q, q)), "blue");
    EXPECT_EQ(colourAt(shot, area.bottomLeft() + QPoint(q, -q)), "green");
    EXPECT_EQ(colourAt(shot, area.bottomRight() + QPoint(-q, -q)), "yellow");
}

TEST_F(Browse, SelectionStaysInStepBetweenGridListAndRecords)
{
    const QString path = makeFolder(QStringLiteral("sel"), { "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg" });
    open(path);
    views->Show3DView(); // fills the list too: both views hold the list
    views->ShowThumbnails();
    ASSERT_TRUE(state->SceneFilled() && state->GridFilled());
    ThumbnailGrid *grid = views->Grid();
    QItemSelectionModel *selection = list->selectionModel();
    // Reads the Selected flag of each record, giving the selected rows in ascending order.
    const auto selectedRecords = [&] {
        QList<int> out;
        for (int i = 0; i < shown().Count(); ++i) {
            if (shown().Objects(i)->Selected) {
                out.append(i);
            }
        }
        return out;
    };
    const auto listRows = [&] {
        QList<int> out;
        for (const QModelIndex &index : selection->selectedRows()) {
            out.append(index.row());
        }
        // The rows are sorted, because selectedRows lists them in the order they were selected.
        std::sort(out.begin(), out.end());
        return out;
    };

    // Grid clicks reach the list and the records.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(2).center());
    // The Control modifier adds tile 4 to tile 2 instead of replacing the selection.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, grid->visualRect(4).center());
    EXPECT_EQ(listRows(), (QList<int> { 2, 4 }));
    EXPECT_EQ(selectedRecords(), (QList<int> { 2, 4 }));

    // A range selected in the list reaches the grid in one batch.
    QSignalSpy gridChanged(grid, &ThumbnailGrid::selectionChanged);
    // Rows 1 to 3 across columns 0 to 5 replace the earlier selection of 2 and 4.
    selection->select(QItemSelection(views->ListModel()->index(1, 0), views->ListModel()->index(3, 5)),
        QItemSelectionModel::ClearAndSelect);
    // The whole range arrives at the grid as a single selectionChanged.
    EXPECT_EQ(gridChanged.count(), 1);
    EXPECT_EQ(selectedRecords(), (QList<int> { 1, 2, 3 }));
    QList<int> gridSelected = grid->selectedIndexes();
    std::sort(gridSelected.begin(), gridSelected.end());
    EXPECT_EQ(gridSelected, (QList<int> { 1, 2, 3 }));

    // Invert in the grid: the records and the list follow.
    views->aSelectInvertExecute();
    // Six rows (".." and five files) minus {1, 2, 3} leaves {0, 4, 5}.
    EXPECT_EQ(selectedRecords(), (QList<int> { 0, 4, 5 }));
    EXPECT_EQ(listRows(), (QList<int> { 0, 4, 5 }));
    // The first selected file in selection order, skipping "..".
    EXPECT_EQ(views->FirstSelectedFile(), std::make_pair(true, 4));

    views->aSelectNoneExecute();
    EXPECT_TRUE(selectedRecords().isEmpty());
    EXPECT_TRUE(listRows().isEmpty());

    // In the 3D view, Select All acts on the list and still reaches the grid.
    views->Show3DView();
    views->aSelectAllExecute();
    // Six tiles: ".." and the five files.
    EXPECT_EQ(grid->selectedCount(), 6);
    EXPECT_EQ(selectedRecords().size(), 6);
}

TEST_F(Browse, SwitchingFoldersQuicklyLeavesOnlyTheLastFoldersList)
{
    QStringList many;
    for (int i = 0; i < 40; ++i) {
        many.append(QStringLiteral("p%1.jpg").arg(i));
    }
    const QString first = makeFolder(QStringLiteral("first"), many);
    const QString second = makeFolder(QStringLiteral("second"), { "only.jpg" });
    QSignalSpy opened(state, &TBrowsingState::ReportHandled);
    // The second open follows at once, so the reading of the 40-file folder is replaced before it
    // reports.
    folderSource->SetFolderTreePath(first);
    folderSource->SetFolderTreePath(second);
    ASSERT_TRUE(opened.wait(20000));
    // Exactly one report arrives, and it is for the second folder.
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(state->CurrentFolder(), second);
    EXPECT_EQ(names(shown()), (QStringList { "..", "only.jpg" }));
    // The source list holds ".." and only.jpg, the same two rows the grid shows.
    EXPECT_EQ(source().Count(), 2);
    EXPECT_EQ(views->Grid()->count(), 2);
    EXPECT_FALSE(state->IsReading());
    // The same folder again does nothing.
    folderSource->drkTreeFoldersChange();
    EXPECT_EQ(views->Grid()->count(), 2);
}

TEST_F(Browse, FolderThatCannotBeReadShowsItsErrorOverAnEmptyList)
{
    QSignalSpy opened(state, &TBrowsingState::ReportHandled);
    folderSource->OpenFolder(root + QStringLiteral("/missing/"), {}, true);
    // The label is shown as soon as the reading starts, before any report.
    EXPECT_TRUE(loading->isVisible());
    ASSERT_TRUE(opened.wait(20000));
    EXPECT_FALSE(state->LastError().isEmpty());
    // After a failed read, the label stays visible and carries the error text.
    EXPECT_TRUE(loading->isVisible());
    EXPECT_TRUE(loading->text().contains(state->LastError()));
    // Not even ".." is listed for a folder that could not be read.
    EXPECT_EQ(shown().Count(), 0);
    EXPECT_EQ(views->Grid()->count(), 0);
    // A good folder afterwards clears the message.
    open(makeFolder(QStringLiteral("good"), { "x.jpg" }));
    EXPECT_FALSE(loading->isVisible());
    // Two rows: ".." and x.jpg.
    EXPECT_EQ(shown().Count(), 2);
}

TEST_F(Browse, CommandLineFileOpensItsFolderWithTheFileSelected)
{
    QStringList pictures;
    for (int i = 0; i < 30; ++i) {
        // Zero-padded names (n00 to n29) sort in number order.
        pictures.append(QStringLiteral("n%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    }
    const QString path = makeFolder(QStringLiteral("cmd"), pictures);
    QSignalSpy opened(state, &TBrowsingState::ReportHandled);
    folderSource->OpenFile(path + "n25.jpg");
    ASSERT_TRUE(opened.wait(20000));
    // The file to select is cleared once it has been used.
    EXPECT_TRUE(state->FileToSelect().isEmpty());
    const int index = shown().IndexOf(path + "n25.jpg");
    // Row 0 is "..", so the file's row must be greater than 0.
    ASSERT_GT(index, 0);
    EXPECT_EQ(views->Grid()->selectedIndexes(), QList<int> { index });
    EXPECT_EQ(views->CurrentIndex, index);
    // The grid has scrolled so that the selected tile lies within its visible range.
    const QPair<int, int> visible = views->Grid()->visibleRange();
    EXPECT_LE(visible.first, index);
    EXPECT_GE(visible.second, index);
}

TEST_F(Browse, LeavingAFolderWritesItsChangedRatingToTheCatalogue)
{
    const QString path = makeFolder(QStringLiteral("rate"), { "r.jpg", "s.jpg" });
    open(path);
    TImageFileInfo *rated = shown().Objects(shown().IndexOf(path + "r.jpg"));
    rated->SetRating(4);
    // Modified marks the record, so leaving the folder writes it back to the catalogue.
    rated->Modified = 1;
    open(makeFolder(QStringLiteral("elsewhere"), {}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

    // LoadFileRecord finds the row by file name and folder id.
    TImageFileInfo stored;
    stored.FileName = QStringLiteral("r.jpg");
    stored.CatalogID = GetCatalogID(path);
    ASSERT_TRUE(LoadFileRecord(&stored));
    EXPECT_EQ(stored.Rating, 4);
}

TEST_F(Browse, PictureSizesFromEitherViewReachTheRecordsAndTheCatalogue)
{
    const QString path = root + QStringLiteral("/sizes/");
    QDir().mkpath(path);
    ASSERT_TRUE(vimbrel::test::writeJpeg(path + "wide.jpg", vimbrel::test::jpegSpec(80, 20)));
    ASSERT_TRUE(vimbrel::test::writeJpeg(path + "plain.jpg", vimbrel::test::jpegSpec(64, 48)));
    open(path);
    ThumbnailGrid *grid = views->Grid();
    QSignalSpy ready(grid, &ThumbnailGrid::visibleThumbnailsReady);
    if (!grid->allVisibleReady()) {
        ASSERT_TRUE(ready.wait(20000));
    }
    TImageFileInfo *plain = shown().Objects(shown().IndexOf(path + "plain.jpg"));
    TImageFileInfo *wide = shown().Objects(shown().IndexOf(path + "wide.jpg"));
    // Making the grid's thumbnails filled in the picture's real size and marked the record as
    // modified.
    EXPECT_EQ(plain->Width, 64);
    EXPECT_EQ(plain->Height, 48);
    EXPECT_TRUE(plain->Modified);

    // The 3D view's loader, through the state's queue.
    wide->Width = 0;
    wide->Height = 0;
    wide->Modified = 0;
    QSignalSpy loaded(&browsing->Thumbs(), &vimbrel::workers::Thumbnails::ThumbnailLoaded);
    views->Show3DView();
    // Other files may finish loading first, so the loop waits until a ThumbnailLoaded names
    // wide.jpg as its first argument.
    while (!std::any_of(loaded.begin(), loaded.end(),
        [&](const QList<QVariant> &arguments) { return arguments.at(0).toString() == path + "wide.jpg"; })) {
        ASSERT_TRUE(loaded.wait(20000));
    }
    EXPECT_EQ(wide->Width, 80);
    EXPECT_EQ(wide->Height, 20);
    EXPECT_TRUE(wide->Modified);
    EXPECT_EQ(cell(shown().IndexOf(path + "wide.jpg"), TDetailListModel::ColDimensions).toString(), "80 x 20");

    // Leaving the folder writes both records' sizes to the catalogue.
    open(makeFolder(QStringLiteral("after"), {}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    for (const auto &[name, width, height] :
        { std::tuple { "plain.jpg", 64, 48 }, std::tuple { "wide.jpg", 80, 20 } }) {
        TImageFileInfo stored;
        stored.FileName = QString::fromLatin1(name);
        stored.CatalogID = GetCatalogID(path);
        ASSERT_TRUE(LoadFileRecord(&stored));
        EXPECT_EQ(stored.Width, width) << name;
        EXPECT_EQ(stored.Height, height) << name;
    }
}

TEST_F(Browse, SaveChangedRecordsWritesTheOthersWhenOneFailsAndReportsOnce)
{
    const QString path = makeFolder(QStringLiteral("fail"), { "bad1.jpg", "bad2.jpg", "good.jpg" });
    open(path);
    const auto record = [&](const char *name) { return shown().Objects(shown().IndexOf(path + name)); };
    // Captions longer than the column fail in the catalogue.
    record("bad1.jpg")->Caption = QString(2000, QLatin1Char('x'));
    record("bad1.jpg")->Modified = 1;
    record("bad2.jpg")->Caption = QString(2000, QLatin1Char('y'));
    record("bad2.jpg")->Modified = 1;
    record("good.jpg")->SetRating(3);
    record("good.jpg")->Modified = 1;
    // Saving goes on past the two captions that are too long: two failures and one write, and the
    // first error names bad1.jpg.
    const TSaveReport report = SaveChangedRecords(source(), shown());
    EXPECT_EQ(report.Failed, 2);
    EXPECT_EQ(report.Written, 1);
    EXPECT_TRUE(report.FirstError.contains("bad1.jpg"));
    // Both lists are emptied after saving, even though some records failed.
    EXPECT_EQ(source().Count(), 0);
    EXPECT_EQ(shown().Count(), 0);
    EXPECT_FALSE(SaveFailureText(report).isEmpty());

    TImageFileInfo stored;
    stored.FileName = QStringLiteral("good.jpg");
    stored.CatalogID = GetCatalogID(path);
    ASSERT_TRUE(LoadFileRecord(&stored));
    EXPECT_EQ(stored.Rating, 3);
}

TEST_F(Browse, RatingAndDragMadeBeforeTheNewRowsLandAreWrittenOnce)
{
    // With this setting on, c's picture is turned according to what the file asks for, which is
    // read after the list is shown.
    settings.AutoRotateByEXIFInfo = true;
    // Left once the rows have landed, and at once, which cuts their writing short wherever it stands.
    for (const bool leaveAtOnce : { false, true }) {
        SCOPED_TRACE(leaveAtOnce ? "left at once" : "left after the rows landed");
        const QString path
            = makeFolder(QStringLiteral("early%1").arg(int(leaveAtOnce)), { "a.jpg", "b.jpg", "c.jpg", "d.jpg" });
        // c's picture asks to be turned, which is read after the list is shown.
        ASSERT_TRUE(vimbrel::test::writeJpeg(path + "c.jpg", vimbrel::test::jpegSpec(64, 48, 6)));
        // Counts when the catalogue ids for the new rows have been stored.
        QSignalSpy stored(state, &TBrowsingState::RowsStored);
        bool acted = false;
        // The list is the window's before any id has reached it: the user acts on records without one.
        const auto connection = QObject::connect(state, &TBrowsingState::ListArrived, [&] {
            const auto index = [&](const char *name) { return shown().IndexOf(path + name); };
            // When ListArrived fires, the records have no id yet, so the rating and the drag below
            // act on records without one.
            EXPECT_EQ(shown().Objects(index("a.jpg"))->ID, 0);
            shown().Objects(index("b.jpg"))->SetRating(4);
            shown().Objects(index("b.jpg"))->Modified = 1;
            // d.jpg dragged in front of a.jpg.
            acted
                = DropInCustomOrder(shown(), source(), { index("d.jpg") }, index("a.jpg"), TSortObject::ContextFolder);
        });
        open(path);
        QObject::disconnect(connection);
        ASSERT_TRUE(acted);
        if (!leaveAtOnce) {
            // The rows may already have been stored during open's wait, so the test waits only if
            // no signal has come yet.
            ASSERT_TRUE(stored.count() > 0 || stored.wait(20000));
            EXPECT_FALSE(state->IsStoringRows());
            for (const auto &entry : source()) {
                // Once the rows are stored, every file record has an id; folders are exempt.
                EXPECT_TRUE(entry.Info->IsFolder || entry.Info->ID != 0) << entry.Path.toStdString();
            }
            EXPECT_EQ(source().Objects(source().IndexOf(path + "c.jpg"))->Angle, 90);
        }
        open(makeFolder(QStringLiteral("away%1").arg(int(leaveAtOnce)), {}));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();

        // The list owns its records and frees them; the second argument's meaning is not relied on
        // here.
        TImageFileList rows(TImageFileList::OwnsRecords, true);
        LoadFolderFileRecords(GetCatalogID(path), path, rows);
        QStringList order;
        for (const auto &entry : rows) {
            order.append(entry.Info->FileName);
        }
        order.sort();
        // Sorted names with each file exactly once show that the early rating and drag added no
        // second row.
        EXPECT_EQ(order, (QStringList { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })) << "one row per file";
        const auto row = [&](const char *name) { return rows.Objects(rows.IndexOf(path + name)); };
        EXPECT_EQ(row("b.jpg")->Rating, 4);
        if (!leaveAtOnce) {
            // Written back with the turn its row was made with.
            EXPECT_EQ(row("c.jpg")->Angle, 90);
        }
        // d.jpg, dropped in front of a.jpg, comes first in the folder's stored order.
        EXPECT_EQ(row("d.jpg")->FolderIndex, 0);
        EXPECT_EQ(row("a.jpg")->FolderIndex, 1);
    }
}

TEST_F(Browse, WritingBackARecordWithoutIdUsesItsRowOrMakesOne)
{
    const QString path = makeFolder(QStringLiteral("noid"), {});
    const std::int32_t folderId = GetCatalogID(path);
    TImageFileInfo existing;
    existing.FileName = QStringLiteral("there.jpg");
    existing.CatalogID = folderId;
    // there.jpg already has a row; new.jpg does not, so the loop covers both paths through
    // WriteBackRecord.
    const std::int32_t existingId = AddFileRecord(&existing);
    for (const char *name : { "there.jpg", "new.jpg" }) {
        SCOPED_TRACE(name);
        TImageFileInfo record;
        record.FileName = QString::fromLatin1(name);
        record.CatalogID = folderId;
        record.SetRating(2);
        record.Modified = 1;
        TSaveReport report;
        EXPECT_TRUE(WriteBackRecord(&record, path + name, report));
        EXPECT_NE(record.ID, 0);
    }
    TImageFileList rows(TImageFileList::OwnsRecords, true);
    LoadFolderFileRecords(folderId, path, rows);
    // Two rows: the write for there.jpg reused its row rather than adding one.
    ASSERT_EQ(rows.Count(), 2);
    const TImageFileInfo *there = rows.Objects(rows.IndexOf(path + "there.jpg"));
    // The existing id is kept, and the row now holds the new rating.
    EXPECT_EQ(there->ID, existingId);
    EXPECT_EQ(there->Rating, 2);
    EXPECT_EQ(rows.Objects(rows.IndexOf(path + "new.jpg"))->Rating, 2);
}

TEST_F(Browse, RemovingThumbnailsWritesThemBackAndTakesThemOutOfBothLists)
{
    const QString path = makeFolder(QStringLiteral("rm"), { "a.jpg", "b.jpg", "c.jpg" });
    open(path);
    const int b = shown().IndexOf(path + "b.jpg");
    shown().Objects(b)->SetRating(5);
    shown().Objects(b)->Modified = 1;
    // Selects c.jpg alone, so the test can check that the selection follows c when b is removed.
    views->Grid()->selectAt(shown().IndexOf(path + "c.jpg"), false);
    // Removing b writes its changed rating back before taking it out of the shown list, the source
    // list and the grid.
    views->RemoveFromThumbs({ b });
    EXPECT_EQ(names(shown()), (QStringList { "..", "a.jpg", "c.jpg" }));
    EXPECT_EQ(source().IndexOf(path + "b.jpg"), -1);
    EXPECT_EQ(views->Grid()->count(), 3);
    EXPECT_EQ(views->Grid()->bottomText(2), "c.jpg");
    // With b gone, c.jpg moves from row 3 to row 2, and its selection moves with it.
    EXPECT_EQ(views->Grid()->selectedIndexes(), QList<int> { 2 });
    TImageFileInfo stored;
    stored.FileName = QStringLiteral("b.jpg");
    stored.CatalogID = GetCatalogID(path);
    ASSERT_TRUE(LoadFileRecord(&stored));
    EXPECT_EQ(stored.Rating, 5);
}

TEST_F(Browse, ThumbnailSizeFollowsTheTrackOnceAfterTheLastMove)
{
    const QString path = makeFolder(QStringLiteral("size"), { "a.jpg" });
    open(path);
    // The timer is looked up by object name.
    QTimer *timer = views->findChild<QTimer *>(QStringLiteral("timerThumbs"));
    ASSERT_NE(timer, nullptr);
    QSignalSpy fired(timer, &QTimer::timeout);
    views->ThumbSizeTrack()->setValue(45);
    // Two moves in a row; the timer makes the grid follow only the last one.
    views->ThumbSizeTrack()->setValue(60);
    // The setting follows position 60 at once (size 140), while the grid waits for the timer.
    EXPECT_EQ(settings.ThumbSize, 140);
    EXPECT_EQ(views->Grid()->thumbnailSize(), QSize(120, 120)); // not yet
    // Position 60 is not one of the five menu positions, so no item is checked.
    for (QAction *item : views->ThumbSizesMenu()->actions()) {
        EXPECT_FALSE(item->isChecked());
    }
    ASSERT_TRUE(fired.wait(5000));
    // The timer fires once, even though the track moved twice.
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(views->Grid()->thumbnailSize(), QSize(140, 140));
    // At size 140, the picture area is the tile's inner 123 × 123 square, offset by 5 in each
    // direction.
    EXPECT_EQ(views->Grid()->pictureArea(), QRect(5, 5, 123, 123));
    // Item 3 sets the size to 160 and checks itself.
    views->ThumbSizesMenu()->actions().at(3)->trigger();
    EXPECT_EQ(settings.ThumbSize, 160);
    EXPECT_TRUE(views->ThumbSizesMenu()->actions().at(3)->isChecked());
}

TEST_F(Browse, KeysAndDoubleClicksReachTheirCommands)
{
    const QString path = makeFolder(QStringLiteral("keys"), { "a.jpg", "b.jpg" }, { "sub" });
    open(path);
    QStringList calls;
    // The window's own commands: the folder source is unhooked here so the calls are only noted.
    QObject::disconnect(views, &TBrowseViews::OpenFolderRequested, folderSource, nullptr);
    QObject::disconnect(views, &TBrowseViews::OpenParentRequested, folderSource, nullptr);
    QObject::connect(
        views, &TBrowseViews::ShowFullscreenRequested, [&] { calls.append(QStringLiteral("fullscreen")); });
    QObject::connect(views, &TBrowseViews::OpenFolderRequested,
        [&](const QString &folder) { calls.append(QStringLiteral("open ") + folder); });
    QObject::connect(views, &TBrowseViews::OpenParentRequested, [&] { calls.append(QStringLiteral("parent")); });
    QObject::connect(views, &TBrowseViews::DeleteRequested, [&] { calls.append(QStringLiteral("delete")); });
    QObject::connect(views, &TBrowseViews::RenameRequested, [&] { calls.append(QStringLiteral("rename")); });
    QList<int> focused;
    QObject::connect(views, &TBrowseViews::FocusMoved, [&](int index) { focused.append(index); });

    // Grid: double click and Return open what they are on.
    ThumbnailGrid *grid = views->Grid();
    // Row 1 is the subfolder and row 0 is "..", so the two double clicks give "open …sub" (with no
    // trailing separator) and "parent". Return on row 2, a.jpg, asks for full screen.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(1).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(0).center());
    grid->setCurrentIndex(2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(calls, (QStringList { "open " + path + "sub", "parent", "fullscreen" }));

    // List: arrows move the focus (and the 3D view with it), not beyond either end; the other keys run commands.
    calls.clear();
    views->Show3DView();
    list->setFocus();
    list->selectionModel()->setCurrentIndex(views->ListModel()->index(2, 0), QItemSelectionModel::ClearAndSelect);
    focused.clear();
    // There are four rows (0 to 3), starting at row 2. Right gives 3; the second Right stays at
    // the end and emits nothing. Three Lefts give 2, 1 and 0, and the last Left stays at 0. The
    // result is 3, 2, 1, 0.
    for (Qt::Key key : { Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left }) {
        QTest::keyClick(list, key);
    }
    EXPECT_EQ(focused, (QList<int> { 3, 2, 1, 0 }));
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_TRUE(shown().Objects(0)->Focused);
    EXPECT_FALSE(shown().Objects(3)->Focused);
    // Space asks for full screen, Delete for deletion and F2 for renaming.
    for (Qt::Key key : { Qt::Key_Space, Qt::Key_Delete, Qt::Key_F2 }) {
        QTest::keyClick(list, key);
    }
    EXPECT_EQ(calls, (QStringList { "fullscreen", "delete", "rename" }));
}

TEST_F(Browse, RapidSwitchesNeverDeliverAStaleList)
{
    // Two folders, one big enough that most readers are stopped half-way.
    const QString big = root + QStringLiteral("/big/");
    const QString small = root + QStringLiteral("/small/");
    ASSERT_TRUE(QDir().mkpath(big));
    ASSERT_TRUE(QDir().mkpath(small));
    const QByteArray jpeg = vimbrel::test::makeJpeg({});
    // 3000 files make the big folder's reading slow enough to be stopped part of the way through
    // by the next open.
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(vimbrel::test::writeFile(big + QStringLiteral("p%1.jpg").arg(i), jpeg));
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(vimbrel::test::writeFile(small + QStringLiteral("s%1.jpg").arg(i), jpeg));
    }
    QString latest;
    int stale = 0;
    // Row 1, the first after "..", must come from the folder opened last; a list shorter than two
    // rows also counts as stale.
    QObject::connect(state, &TBrowsingState::ListArrived, [&] {
        const TImageFileList &files = source();
        if (files.Count() < 2 || files.Objects(1)->FolderPath != latest) {
            ++stale;
        }
    });
    int taken = 0;
    for (int i = 0; i < 60; ++i) {
        latest = i % 2 ? small : big;
        folderSource->OpenFolder(latest, {}, true);
        // Every fifth open (i = 4, 9, …, 59) waits for a report, which gives 12 waits. Odd values
        // of i open the small folder, so i = 4 waits for big and i = 9 for small.
        if (i % 5 == 4) {
            // Now and then a reader may finish: its list arrives, with its own folder.
            QSignalSpy handled(state, &TBrowsingState::ReportHandled);
            ASSERT_TRUE(handled.wait(60000));
            ASSERT_TRUE(state->LastError().isEmpty()) << state->LastError().toStdString();
            // The counts include "..": 3000 + 1 for big, 3 + 1 for small.
            EXPECT_EQ(source().Count(), latest == small ? 4 : 3001);
            ++taken;
        } else {
            // Reports already waiting are served here; none from a stopped reader may reach the lists.
            QCoreApplication::processEvents();
        }
    }
    // The last reader is stopped, and queued reports are drained, so none can arrive after the
    // checks.
    state->StopWorker();
    QCoreApplication::processEvents();
    EXPECT_EQ(taken, 12);
    EXPECT_EQ(stale, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Every reader ran on the same catalogue; a visit whose rows were cut short leaves the rest to the next one.
    // Once each folder was read to its end, no row is lost or doubled.
    for (const QString &folder : { big, small }) {
        QSignalSpy stored(state, &TBrowsingState::RowsStored);
        open(folder);
        if (state->IsStoringRows()) {
            ASSERT_TRUE(stored.wait(60000));
        }
    }
    for (const auto &[folder, count] : { std::pair { big, 3000 }, std::pair { small, 3 } }) {
        const int catalogId = GetCatalogID(folder);
        // The shared query is used only while the database lock is held.
        vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
        auto &q = dmDark->zMyQuery;
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM FILES WHERE CATALOGID = :C"));
        q.setInteger(QStringLiteral("C"), catalogId);
        q.open();
        // Exactly one row per file in each folder: none lost and none doubled across all the
        // readers.
        EXPECT_EQ(q.field(0).asInteger(), count) << folder.toStdString();
        q.close();
    }
}

TEST_F(Browse, RefreshAfterAnEditRereadsTheFolderDropsTheStaleThumbnailAndTheDeletedFile)
{
    const QString path = makeFolder(QStringLiteral("edited"), { "a.jpg", "b.jpg", "c.jpg" });
    open(path);
    // b was turned earlier and that turn is in the catalogue.
    TImageFileInfo *turned = shown().Objects(shown().IndexOf(path + "b.jpg"));
    // Leaving the folder and coming back puts the turn into the catalogue and then reads it back
    // from there.
    turned->Angle = 90;
    turned->Modified = 1;
    open(makeFolder(QStringLiteral("away"), {}));
    open(path);
    ASSERT_EQ(shown().Objects(shown().IndexOf(path + "b.jpg"))->Angle, 90);

    // A tile shows b's cached thumbnail.
    TCash &cash = browsing->Thumbs().Cash();
    // Caches b's bitmap and pins it, as a shown tile would.
    cash.SetBitmapToCash(path + "b.jpg");
    const TBmpCashHandle tile = cash.PinFile(path + "b.jpg");
    ASSERT_NE(tile, nullptr);

    // The editor rewrote b and c was deleted meanwhile; a was left alone.
    ASSERT_TRUE(vimbrel::test::writeJpeg(path + "b.jpg", vimbrel::test::jpegSpec(80, 40)));
    QFile rewritten(path + "b.jpg");
    ASSERT_TRUE(rewritten.open(QIODevice::ReadWrite));
    // The modification time is pushed 60 s ahead, so the rewrite counts as newer than what was
    // recorded, even within the same second.
    ASSERT_TRUE(rewritten.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    rewritten.close();
    ASSERT_TRUE(QFile::remove(path + "c.jpg"));

    QSignalSpy reread(state, &TBrowsingState::ReportHandled);
    // The refresh returns the changed and removed files and starts a fresh read of the folder.
    const TExternalEditResult result = RefreshAfterExternalEdit(*browsing);
    EXPECT_EQ(result.changed, QStringList { path + "b.jpg" });
    EXPECT_EQ(result.removed, QStringList { path + "c.jpg" });
    // The cache forgets b and the pin is released, yet the pinned entry still holds the old width
    // of 64 for the tile.
    EXPECT_FALSE(cash.HasFile(path + "b.jpg"));
    EXPECT_FALSE(tile->InUse());
    EXPECT_EQ(tile->Width, 64) << "the tile's old entry stays readable";
    ASSERT_TRUE(reread.wait(20000));

    EXPECT_EQ(shown().Count(), 2 + 1) << "the parent folder, a and b";
    ASSERT_GE(shown().IndexOf(path + "b.jpg"), 0);
    // A rewritten file's turn is reset to 0, both in the record and in the catalogue.
    EXPECT_EQ(shown().Objects(shown().IndexOf(path + "b.jpg"))->Angle, 0);
    EXPECT_LT(shown().IndexOf(path + "c.jpg"), 0);
    TImageFileInfo stored;
    stored.FileName = QStringLiteral("b.jpg");
    stored.CatalogID = GetCatalogID(path);
    ASSERT_TRUE(LoadFileRecord(&stored));
    EXPECT_EQ(stored.Angle, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}
