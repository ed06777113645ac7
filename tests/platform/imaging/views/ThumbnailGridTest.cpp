/*
 * Checks the thumbnail grid from its plain parts up to the live widget. The first tests call
 * GridGeometry hit-testing, applyThumbTransform and decodeThumbnailFile directly on small
 * generated pictures. The fixture then shows a 640x480 ThumbnailGrid with 100x100 cells, waits for
 * visibleThumbnailsReady and inspects a grab of its viewport by colour. Pictures are first written
 * into a temporary folder, so decoding runs through real files. Several tests swap in their own
 * decoder to count, fail or hold decodes.
 */
#include "platform/imaging/views/GridGeometry.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QTest>

#include "support/PictureBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

using namespace vimbrel::imaging;

namespace {

// Saves with the format chosen by the file's suffix. A failed save is reported, but the path is
// still returned so the test goes on.
QString writePicture(const QString &folder, const QString &name, const QImage &image)
{
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

// Colour name of the nearest of the four quarter colours.
QString colourAt(const QImage &image, const QPoint &point)
{
    // Picks the entry with the smallest sum of absolute channel differences. Because the
    // comparison is a strict <, a tie keeps the earlier entry. For example, (200, 30, 20) is 105
    // from red, 233 from grey and 300 from yellow, so it reads as red.
    const QColor c = image.pixelColor(point);
    const std::pair<QString, QColor> known[] = {
        { "red", Qt::red },
        { "green", Qt::green },
        { "blue", Qt::blue },
        { "yellow", Qt::yellow },
        { "grey", QColor(83, 83, 83) },
        { "black", Qt::black },
    };
    QString best;
    int bestDistance = INT_MAX;
    for (const auto &[name, colour] : known) {
        const int d = std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
            + std::abs(c.blue() - colour.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    return best;
}

// Bounding box of the pixels within `area` closest to red.
QRect redExtent(const QImage &image, const QRect &area)
{
    // Starts as a null rectangle, so the first red pixel sets it and later ones widen it. An area
    // without red gives size 0x0.
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (colourAt(image, { x, y }) == QLatin1String("red")) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

QImage solid(int width, int height, const QColor &colour)
{
    // RGB32 has no alpha channel, so the saved file holds only the fill colour.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

struct CountingDecoder {
    // The counter sits behind a shared pointer, so this struct and every decoder it hands out
    // count into the same integer. It is atomic because the grid may call the decoder from its
    // loader threads while the test reads it.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    ThumbnailDecoder decoder() const
    {
        auto counter = calls;
        return [counter](const QString &path, const QSize &box) {
            ++*counter;
            return decodeThumbnailFile(path, box);
        };
    }
};

} // namespace

TEST(GridGeometry, HitsCellsAndMissesGaps)
{
    GridGeometry g;
    g.thumb = QSize(100, 100);
    g.textHeight = 20;
    g.spacing = 10;
    g.width = 450; // four columns: 4 * 100 + 5 gaps of 10
    g.count = 10;
    // Four cells of 100 plus five gaps of 10 fill 450 exactly. Ten items over four columns need
    // three rows, the last holding only items 8 and 9.
    ASSERT_EQ(g.columns(), 4);
    ASSERT_EQ(g.rows(), 3);
    const QRect first = g.thumbRect(0);
    EXPECT_EQ(first.topLeft(), QPoint(10, 10));
    struct Case {
        QPoint point;
        int index;
    };
    // The first cell's box covers y 10 to 109 and its text line y 110 to 129, so y 125 still hits
    // cell 0. y 135 falls in the 10-pixel gap before the next row. The fourth cell ends at x 439,
    // so x 440 lies in the right edge gap.
    const Case cases[] = {
        { first.center(), 0 }, { QPoint(5, 50), -1 }, // left gap
        { QPoint(50, 5), -1 }, // top gap
        { QPoint(50, 125), 0 }, // on the text line below the box
        { QPoint(50, 135), -1 }, // gap between rows
        { g.thumbRect(5).center(), 5 }, { g.thumbRect(9).center(), 9 },
        { g.thumbRect(9).center() + QPoint(110, 0), -1 }, // after the last cell of a short row
        { QPoint(440, 50), -1 }, // right edge
    };
    for (const Case &c : cases) {
        EXPECT_EQ(g.indexAt(c.point), c.index) << c.point.x() << "," << c.point.y();
    }
    // A band of height 50 from y 0 touches only the first row, items 0 to 3. A band starting
    // inside the second row covers rows two and three, and the short last row ends the range at 9,
    // not 11. Far below the grid the band is empty, shown as first greater than second.
    EXPECT_EQ(g.indexesInBand(0, 50), (QPair<int, int>(0, 3)));
    EXPECT_EQ(g.indexesInBand(g.rowHeight() + 20, g.rowHeight()), (QPair<int, int>(4, 9)));
    EXPECT_GT(g.indexesInBand(10000, 100).first, g.indexesInBand(10000, 100).second);
    g.width = 50; // narrower than one cell: still one column
    EXPECT_EQ(g.columns(), 1);
    EXPECT_EQ(g.rows(), 10);
}

TEST(ThumbTransform, TurnsClockwiseThenMirrors)
{
    // The angle-0 case shows the 2x2 source as red, green, blue, yellow in reading order. A 90
    // degree turn is clockwise, moving bottom-left blue to the top-left. The first flag then
    // mirrors left to right, giving the transposed picture with red and yellow on the diagonal.
    // The second flag alone swaps top and bottom, and -90 behaves as 270.
    const QImage source = vimbrel::test::quarters(2);
    struct Case {
        ThumbTransform transform;
        const char *topLeft, *topRight, *bottomLeft, *bottomRight;
    };
    const Case cases[] = {
        { { 0, false, false }, "red", "green", "blue", "yellow" },
        { { 90, false, false }, "blue", "red", "yellow", "green" },
        { { 180, false, false }, "yellow", "blue", "green", "red" },
        { { 270, false, false }, "green", "yellow", "red", "blue" },
        { { 90, true, false }, "red", "blue", "green", "yellow" },
        { { 0, false, true }, "blue", "yellow", "red", "green" },
        { { -90, false, false }, "green", "yellow", "red", "blue" },
    };
    for (const Case &c : cases) {
        const QImage out = applyThumbTransform(source, c.transform);
        SCOPED_TRACE(c.transform.angle);
        EXPECT_EQ(colourAt(out, { 0, 0 }), c.topLeft);
        EXPECT_EQ(colourAt(out, { 1, 0 }), c.topRight);
        EXPECT_EQ(colourAt(out, { 0, 1 }), c.bottomLeft);
        EXPECT_EQ(colourAt(out, { 1, 1 }), c.bottomRight);
    }
}

TEST(DecodeThumbnailFile, FitsTheBoxKeepingProportions)
{
    const QString folder = vimbrel::test::makeTempFolder();
    struct Case {
        QSize picture;
        const char *name;
        QSize expected;
    };
    // Each picture is fitted into 100x100. 400x200 scales by a quarter to 100x50, and 800x300 by
    // an eighth to 100x37.5, which rounds to 38.
    const Case cases[] = {
        { { 400, 200 }, "wide.png", { 100, 50 } }, { { 200, 400 }, "tall.png", { 50, 100 } },
        { { 800, 300 }, "wide.jpg", { 100, 38 } }, // shrunk by the decoder first, then fitted
        { { 60, 30 }, "small.png", { 60, 30 } }, // never enlarged
    };
    for (const Case &c : cases) {
        const QString path = writePicture(
            folder, QString::fromLatin1(c.name), vimbrel::test::testPattern(c.picture.width(), c.picture.height()));
        EXPECT_EQ(decodeThumbnailFile(path, QSize(100, 100)).size(), c.expected) << c.name;
    }
}

class ThumbnailGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own folder and a grid of fixed size, so the number of cells per
        // screen does not depend on the desktop.
        folder = vimbrel::test::makeTempFolder(QStringLiteral("grid"));
        grid.resize(640, 480);
        grid.setThumbnailSize(QSize(100, 100));
    }

    void showAndWaitForThumbnails()
    {
        // The spy exists before show(), so a signal sent while showing is not missed. The wait is
        // skipped only when every visible cell is ready and the signal was seen; otherwise the
        // test blocks up to ten seconds.
        QSignalSpy ready(&grid, &ThumbnailGrid::visibleThumbnailsReady);
        grid.show();
        if (!grid.allVisibleReady() || ready.isEmpty()) {
            ASSERT_TRUE(ready.wait(10000));
        }
    }

    // Grabs the viewport, not the whole widget, because the samples and clicks in these tests use
    // visualRect() positions as viewport positions.
    QImage shot() { return grid.viewport()->grab().toImage(); }

    QString folder;
    ThumbnailGrid grid;
};

TEST_F(ThumbnailGridTest, DecodesOnlyTheScreenAndItsNeighboursOfALongList)
{
    const QString path = writePicture(folder, QStringLiteral("p.jpg"), vimbrel::test::quarters(400));
    CountingDecoder counting;
    grid.setDecoder(counting.decoder());
    // Ten thousand entries of one file, so the decode count must be bounded by screens, not by
    // list length.
    for (int i = 0; i < 10000; ++i) {
        grid.appendFile(path);
    }
    showAndWaitForThumbnails();
    QPair<int, int> visible = grid.visibleRange();
    // Counts the cells on one screen; a first and last visible index of 0 and 23 give 24. The
    // bounds below are multiples of it.
    const int screen = visible.second - visible.first + 1;
    ASSERT_GT(screen, 4);
    EXPECT_TRUE(grid.isThumbnailReady(0));
    EXPECT_FALSE(grid.isThumbnailReady(5000));
    // Three screens leave room for the neighbours decoded around the visible one.
    EXPECT_LE(counting.calls->load(), 3 * screen);

    // Far down the list the first screen is dropped again; only a few screens stay decoded.
    QSignalSpy ready(&grid, &ThumbnailGrid::visibleThumbnailsReady);
    // Jumps to the very end so the first screen falls far outside the kept neighbourhood.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    ASSERT_TRUE(ready.wait(10000));
    visible = grid.visibleRange();
    EXPECT_EQ(visible.second, 9999);
    EXPECT_FALSE(grid.isThumbnailReady(0));
    // The ready count staying within three screens shows the early cells were released, not just
    // left behind.
    EXPECT_LE(grid.readyCount(), 3 * screen);
    // Seven screens allow the three of the first view, about three around the end and a spare one.
    EXPECT_LE(counting.calls->load(), 7 * screen);
}

TEST_F(ThumbnailGridTest, DrawsTheRecordsTurnAtPaintTimeAlsoAfterAReload)
{
    const QString path = writePicture(folder, QStringLiteral("q.png"), vimbrel::test::quarters(200));
    // Set before the file is added: an 83x83 square inset 5 pixels in each 100x100 cell.
    grid.setPictureArea(QRect(5, 5, 83, 83));
    grid.appendFile(path);
    // Every index gets a quarter turn followed by the left-right mirror. This puts red top-left,
    // blue top-right, green bottom-left and yellow bottom-right, as in the transposed case above.
    grid.setTransformProvider([](int) { return ThumbTransform { 90, true, false }; });
    showAndWaitForThumbnails();
    const auto expectTurned = [&] {
        const QImage image = shot();
        const QRect area = QRect(5, 5, 83, 83).translated(grid.visualRect(0).topLeft());
        // A quarter of 83 is 20 pixels in from each corner, the middle of a quadrant, away from
        // scaled edges.
        const QPoint offset(area.width() / 4, area.height() / 4);
        EXPECT_EQ(colourAt(image, area.topLeft() + offset), "red");
        EXPECT_EQ(colourAt(image, area.topRight() + QPoint(-offset.x(), offset.y())), "blue");
        EXPECT_EQ(colourAt(image, area.bottomLeft() + QPoint(offset.x(), -offset.y())), "green");
        EXPECT_EQ(colourAt(image, area.bottomRight() - offset), "yellow");
    };
    expectTurned();
    QSignalSpy ready(&grid, &ThumbnailGrid::thumbnailReady);
    // After the new decode arrives, the picture must still be drawn turned.
    grid.reload(0);
    ASSERT_TRUE(ready.wait(10000));
    expectTurned();
}

TEST_F(ThumbnailGridTest, PicturesKeepTheirProportionsAlsoWhenTheCellsShrink)
{
    grid.appendFile(writePicture(folder, QStringLiteral("wide.png"), solid(400, 200, Qt::red)));
    grid.appendFile(writePicture(folder, QStringLiteral("tall.png"), solid(200, 400, Qt::red)));
    showAndWaitForThumbnails();
    const auto expectShown = [&](const QSize &wide, const QSize &tall) {
        const QImage image = shot();
        const QRect area = grid.pictureArea();
        // The pictures are solid red, so the red extent inside each cell's picture area equals the
        // drawn picture size.
        EXPECT_EQ(redExtent(image, area.translated(grid.visualRect(0).topLeft())).size(), wide);
        EXPECT_EQ(redExtent(image, area.translated(grid.visualRect(1).topLeft())).size(), tall);
    };
    // The default area is the cell less 4 pixels on each side.
    expectShown({ 92, 46 }, { 46, 92 });
    // Smaller cells shrink the pictures already decoded.
    grid.setThumbnailSize(QSize(60, 60));
    // With 60-pixel cells the area is 52, giving 52x26 and 26x52 with no new decode awaited.
    expectShown({ 52, 26 }, { 26, 52 });
}

TEST_F(ThumbnailGridTest, UnreadableFilesEndTheLoadingWithAMark)
{
    // A .jpg file holding a few header bytes and text, which the decoder cannot turn into a
    // picture.
    QFile bad(folder + QStringLiteral("/broken.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\xFF\xD8\xFF\xE0 not really a jpeg");
    bad.close();
    grid.appendFile(bad.fileName());
    grid.appendFile(folder + QStringLiteral("/missing.png"));
    // A decoder that throws is treated as an unreadable file, the pool survives it.
    grid.setDecoder([](const QString &path, const QSize &box) -> QImage {
        if (path.endsWith(QLatin1String("missing.png"))) {
            throw std::runtime_error("gone");
        }
        return decodeThumbnailFile(path, box);
    });
    showAndWaitForThumbnails();
    // isThumbnailReady() turns true once loading of a cell has ended, even in failure.
    // readyCount() counts only cells that got a picture, hence 0.
    EXPECT_TRUE(grid.isThumbnailReady(0));
    EXPECT_TRUE(grid.isThumbnailReady(1));
    EXPECT_EQ(grid.readyCount(), 0);
}

TEST_F(ThumbnailGridTest, AnUnreadablePictureSaysWhyInItsTooltip)
{
    // The QFile closes when the lambda returns, so each file is complete on disk before the grid
    // loads it.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString empty = write("empty.jpg", {});
    const QString text = write("notes.png", "just some text");
    const QString good = writePicture(folder, QStringLiteral("good.jpg"), vimbrel::test::quarters(64));
    for (const QString &path : { empty, text, good }) {
        grid.appendFile(path);
    }
    showAndWaitForThumbnails();
    // FailureReason() takes any path, so it also explains a file that was never written.
    EXPECT_EQ(ThumbnailGrid::FailureReason(empty), u"The file is empty.");
    EXPECT_TRUE(ThumbnailGrid::FailureReason(text).startsWith(u"Not a picture that can be read"))
        << ThumbnailGrid::FailureReason(text).toStdString();
    EXPECT_EQ(ThumbnailGrid::FailureReason(folder + QStringLiteral("/gone.jpg")), u"The file no longer exists.");

    // The tip shown for a cell; empty when the grid left the event alone.
    const auto tipAt = [&](int index) {
        const QPoint at = grid.visualRect(index).center();
        QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(grid.viewport(), &help);
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(0), u"The file is empty.");
    EXPECT_TRUE(tipAt(1).startsWith(u"Not a picture")) << tipAt(1).toStdString();
    // A picture shown has no tooltip of its own.
    EXPECT_TRUE(tipAt(2).isEmpty()) << tipAt(2).toStdString();
}

TEST_F(ThumbnailGridTest, AListClearedWhileDecodingNeverShowsTheOldPictures)
{
    const QString oldPath = writePicture(folder, QStringLiteral("old.png"), QImage(vimbrel::test::quarters(8)));
    QImage green(50, 50, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString newPath = writePicture(folder, QStringLiteral("new.png"), green);

    // The decoder of the old picture tells the test it started, then holds until the list was replaced.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    // The gate is shared by pointer, so the decoder copy held by the grid and the test use the
    // same mutex and flag.
    auto gate = std::make_shared<Gate>();
    QObject started;
    QObject *startedPtr = &started;
    // With one loader thread the held decode occupies the only worker, so the new picture cannot
    // be decoded until the gate opens.
    grid.setLoaderThreads(1);
    grid.setDecoder([gate, startedPtr](const QString &path, const QSize &box) {
        if (path.endsWith(QLatin1String("old.png"))) {
            // The note is queued to the test's thread, where the spy's wait runs the event loop.
            // This way the QObject is not touched from the loader thread.
            QMetaObject::invokeMethod(
                startedPtr, [startedPtr] { startedPtr->setObjectName(QStringLiteral("started")); },
                Qt::QueuedConnection);
            std::unique_lock lock(gate->mutex);
            gate->changed.wait(lock, [&] { return gate->open; });
        }
        return decodeThumbnailFile(path, box);
    });
    QSignalSpy decoding(&started, &QObject::objectNameChanged);
    grid.appendFile(oldPath);
    grid.show();
    ASSERT_TRUE(decoding.wait(10000));
    // The list is replaced while the old decode is still blocked. Its result arrives after clear()
    // and must not land in the new cell 0.
    grid.clear();
    grid.appendFile(newPath);
    // Made before the gate opens, since the new decode can only finish after that.
    QSignalSpy ready(&grid, &ThumbnailGrid::visibleThumbnailsReady);
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    ASSERT_TRUE(ready.wait(10000));
    const QImage image = shot();
    // The centre must show the solid green of the new picture.
    EXPECT_EQ(colourAt(image, grid.visualRect(0).center()), "green");
}

TEST_F(ThumbnailGridTest, SelectionKeepsTheOrderOfSelectingThroughMouseAndKeys)
{
    for (int i = 0; i < 20; ++i) {
        grid.appendPicture(vimbrel::test::quarters(16));
    }
    grid.show();
    QSignalSpy selected(&grid, &ThumbnailGrid::imageSelected);
    QSignalSpy deselected(&grid, &ThumbnailGrid::imageDeselected);
    QSignalSpy changed(&grid, &ThumbnailGrid::selectionChanged);
    const auto click = [&](int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, grid.visualRect(index).center());
    };

    // A plain click on 7, then Ctrl-clicks on 2 and 5. Indexes are listed in the order chosen, not
    // sorted, and each click sends one selectionChanged.
    click(7);
    click(2, Qt::ControlModifier);
    click(5, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 7, 2, 5 }));
    EXPECT_EQ(changed.count(), 3);
    click(2, Qt::ControlModifier); // toggles off
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 7, 5 }));
    EXPECT_EQ(deselected.count(), 1);

    // Shift-click selects from the anchor towards the click, replacing the selection.
    click(4);
    // The anchor is 4 from the plain click, so Shift-click on 1 lists 4, 3, 2, 1, starting at the
    // anchor.
    click(1, Qt::ShiftModifier);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 4, 3, 2, 1 }));

    // A plain click inside a multiple selection narrows it only on release.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(3).center());
    // On press the four stay selected; only the release narrows them.
    EXPECT_EQ(grid.selectedCount(), 4);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(3).center());
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 3 }));

    // Keys: arrows move and select, Shift extends, Ctrl+A takes all, a click on empty space clears.
    int columns = 1;
    // Counts the cells sharing the first row's top edge to learn how many columns the grid has.
    while (grid.visualRect(columns).top() == grid.visualRect(0).top()) {
        ++columns;
    }
    // Current is 3 after the release, so Right moves to 4 and selects it alone.
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 4 }));
    // Shift+Down moves one row and selects the run from the anchor 4 through 4 + columns, columns
    // + 1 cells in all.
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.currentIndex(), 4 + columns);
    EXPECT_EQ(grid.selectedCount(), columns + 1);
    EXPECT_EQ(grid.selectedIndexes().first(), 4);
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 19 }));
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedCount(), 20);
    // Two cell heights below the last cell is past the final row, a point that hits no cell.
    const QPoint empty = grid.visualRect(19).center() + QPoint(0, grid.visualRect(19).height() * 2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(grid.selectedCount(), 0);

    QSignalSpy activated(&grid, &ThumbnailGrid::activated);
    // The double-click makes 6 current, so Return afterwards activates 6 too.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(6).center());
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 6);
    EXPECT_EQ(activated.at(1).at(0).toInt(), 6);
}

TEST_F(ThumbnailGridTest, BatchesInvertAndRemovalKeepTheOthersSelection)
{
    for (int i = 0; i < 6; ++i) {
        grid.appendPicture(vimbrel::test::quarters(16));
    }
    QSignalSpy changed(&grid, &ThumbnailGrid::selectionChanged);
    // Inside a batch, the two selections send a single selectionChanged at the end.
    grid.beginSelectionBatch();
    grid.selectAt(4);
    grid.selectAt(1);
    grid.endSelectionBatch();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 4, 1 }));
    // Passing false replaces the selection instead of adding to it.
    grid.selectAt(3, false);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 3 }));
    grid.invertSelection();
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 0, 1, 2, 4, 5 }));
    // Removing 1 and 4 shifts the rest down: 2 becomes 1 and 5 becomes 3. The selected 0, 2, 5
    // therefore become 0, 1, 3.
    grid.removeIndexes({ 1, 4 });
    EXPECT_EQ(grid.count(), 4);
    EXPECT_EQ(grid.selectedIndexes(), (QList<int> { 0, 1, 3 }));
    // Deselecting the new index 1 leaves 0 and 3 selected. Removing them leaves 2 items and an
    // empty selection.
    grid.deselectAt(1);
    grid.removeSelected();
    EXPECT_EQ(grid.count(), 2);
    EXPECT_EQ(grid.selectedCount(), 0);
}
