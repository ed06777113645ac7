/*
 * Drives the browsing part and its 3D view on screen, over temporary folders of written JPEGs and
 * a temporary catalogue, and checks the scene's tables, tile slots, animations, pixels and input
 * handling. The fixture builds TBrowsing over two tree views, switches the views to the 3D form,
 * creates TView3D over it and places its GL panel in a shown window. Each test opens a folder with
 * open(), which waits for the state's ReportHandled signal. The animation and test timers are
 * pushed out of reach, so tests advance them by calling their slots through scrollToEnd() and
 * tick(). Frames are read back with frame() and judged by grey levels, and any ErrorOccurred
 * message fails the test in TearDown.
 */
#include "catalogue/ImageFileList.h"
#include "catalogue/workers/Thumbnails.h"
#include "core/FileTypes.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/view3d/Scene3D.h"
#include "mainwindow/view3d/View3D.h"
#include "platform/gl/GlPanel.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <limits>

#include <map>

namespace {

// The browsing part with the 3D view over it, on screen, over a real catalogue and real folders.
class View3D : public ::testing::Test {
protected:
    void SetUp() override
    {
        // File types are cleared and built again for each test, so every test starts from the same
        // type list.
        FileTypes.Clear();
        BuildFileTypes();
        catalogue.open();
        root = vimbrel::test::makeTempFolder(QStringLiteral("view3d"));
        // Antialiasing, the halo and type captions start off, so the pixel checks see hard edges
        // unless a test turns a setting on and calls ApplySettings().
        settings.AntialiasingThumbEnabled = false;
        settings.AntialiasingTextEnabled = false;
        settings.ShowHalo = false;
        settings.ShowTypeCaptionsText = false;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new QTreeView;
        tree = new QTreeView;
        tree->setFocusPolicy(Qt::ClickFocus);
        // The browsing part gets the folder tree, the list view and a null third widget. The state
        // and views pointers below point into it and are valid only while browsing lives.
        browsing = std::make_unique<TBrowsing>(TBrowsingWidgets { tree, list, nullptr }, settings);
        state = &browsing->State();
        views = &browsing->Views();
        views->Show3DView();
        // TView3D is made after Show3DView() and holds the browsing part by reference, which is
        // why TearDown resets view before browsing.
        view = std::make_unique<TView3D>(*browsing, settings);
        // The view's timers tick only when a test says so, whatever the machine's load.
        view->drkTestTimer->setInterval(std::numeric_limits<int>::max());
        view->drkAnimTimer->setInterval(std::numeric_limits<int>::max());
        // Every error the view reports is gathered here and turned into a test failure in
        // TearDown.
        QObject::connect(view.get(), &TView3D::ErrorOccurred, [this](const QString &m) { errors.append(m); });
        ASSERT_TRUE(view->GlAvailable());
        panel = view->Panel();
        // A fixed panel size keeps the rows and columns the tests sample, such as the centre
        // column and the top fifth, the same on every run.
        panel->setFixedSize(640, 336);
        layout->addWidget(tree);
        layout->addWidget(panel);
        layout->addWidget(list);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The first grab draws a frame, after which the GL context has to be ready.
        panel->grabFramebuffer();
        ASSERT_TRUE(panel->ContextReady());
    }

    void TearDown() override
    {
        view.reset();
        browsing.reset();
        // The check comes after both resets, so errors raised while the view and the browsing part
        // are destroyed are caught too.
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }

    // Creates root/name/ and writes each listed JPEG into it. With no image every file is a 64x48
    // picture; otherwise every file carries the given image at its size. The returned path ends in
    // a slash, so callers append file names directly.
    QString makeFolder(const QString &name, const QStringList &pictures, const QImage &image = {})
    {
        const QString path = root + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(path);
        for (const QString &picture : pictures) {
            vimbrel::test::JpegSpec spec = vimbrel::test::jpegSpec(64, 48);
            if (!image.isNull()) {
                spec.width = image.width();
                spec.height = image.height();
                spec.image = image;
            }
            EXPECT_TRUE(vimbrel::test::writeJpeg(path + picture, spec));
        }
        return path;
    }

    void open(const QString &path)
    {
        // The spy is set before the path changes, so a ReportHandled that comes quickly is not
        // missed; the wait is bounded at 20 seconds.
        QSignalSpy opened(state, &TBrowsingState::ReportHandled);
        browsing->Folders().SetFolderTreePath(path);
        ASSERT_TRUE(opened.wait(20000)) << path.toStdString();
    }

    // Every shown picture in the thumbnail cache, the loader stopped; the scene filled again around `current`.
    void cacheAll(int current)
    {
        // Stopping the loader first leaves the cache holding only the files put there below.
        browsing->Thumbs().Stop();
        const TImageFileList &shown = state->ShownFiles();
        for (int i = 0; i < shown.Count(); ++i) {
            // Folder entries, such as ".." at index 0, have no thumbnail and are skipped.
            if (!shown.Objects(i)->IsFolder) {
                browsing->Thumbs().Cash().SetBitmapToCash(shown.Strings(i));
            }
        }
        // NoUpdate moves the current row without touching the selection. The view follows the
        // current row and starts its scroll animation, which scrollToEnd() then runs to its end.
        views->List()->selectionModel()->setCurrentIndex(
            views->ListModel()->index(current, 0), QItemSelectionModel::NoUpdate);
        scrollToEnd();
        scene().PrepareScene();
    }

    void scrollToEnd()
    {
        // Each call advances one animation step; the loop ends once the slot has stopped its own
        // timer.
        while (view->drkAnimTimer->isActive()) {
            view->drkAnimTimerTimer();
        }
    }

    void tick(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Each call is one step of the test timer, the clock in which the tests below count
            // tile states, turns, zooms and gap closing.
            view->drkTestTimerTimer();
        }
    }

    void mouseAt(const QPoint &point)
    {
        // A move with no button pressed, in panel coordinates with the matching global point, sets
        // the hovered slot seen on the next frame.
        QMouseEvent move(
            QEvent::MouseMove, point, panel->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
    }

    // Grabbing renders a fresh frame, and RGB32 gives every pixel a plain colour for qGray to
    // read.
    QImage frame() { return panel->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    TScene3D &scene() { return view->Scene(); }

    vimbrel::test::TempCatalogue catalogue;
    QString root;
    vimbrel::mainwindow::MainSettings settings = vimbrel::mainwindow::MainSettings::defaults(QString());
    QStringList errors;
    QWidget window;
    QTreeView *list = nullptr;
    QTreeView *tree = nullptr;
    std::unique_ptr<TBrowsing> browsing;
    TBrowsingState *state = nullptr;
    TBrowseViews *views = nullptr;
    std::unique_ptr<TView3D> view;
    TGlPanel *panel = nullptr;
};

QStringList numbered(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Zero-padded to two digits, so 0 gives p00.jpg and 19 gives p19.jpg, and the names sort
        // in number order.
        names.append(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    }
    return names;
}

QImage white(int edge)
{
    QImage image(edge, edge, QImage::Format_RGB32);
    // A uniform white picture makes every lit tile pixel equally bright, so grey levels can be
    // compared as ratios.
    image.fill(Qt::white);
    return image;
}

// The floor line in the centre column: the lowest row of the lit tile, seen from below.
int floorRow(const QImage &image)
{
    // The scan starts at the bottom row, so the dimmer reflection pixels below the floor are
    // passed over. It returns -1 for a column with no pixel above 150.
    const int x = image.width() / 2;
    for (int y = image.height() - 1; y >= 0; --y) {
        if (qGray(image.pixel(x, y)) > 150) {
            return y;
        }
    }
    return -1;
}

} // namespace

TEST(View3DTables, EasingScaleGapAndScrollCurves)
{
    // Ease rises from 0 to 1 over twelve steps and then stays at 1: step 3 gives 0.690, while
    // steps 12 and 15 give 1.
    const std::pair<int, double> easing[]
        = { { 0, 0 }, { 1, 0.298 }, { 2, 0.524 }, { 3, 0.690 }, { 5, 0.888 }, { 8, 0.987 }, { 12, 1.0 }, { 15, 1 } };
    for (const auto &[step, value] : easing) {
        EXPECT_NEAR(TScene3D::Ease(step), value, 0.001) << step;
    }
    EXPECT_DOUBLE_EQ(TScene3D::Ease(15), 1.0);

    // The rows fit the larger side divided by 256, held between 0.3 and 1.0. For example, 100/256
    // = 0.390625 and 128/256 = 0.5; sides of 40 and 0 fall to 0.3, and 256 and 3000 are held at
    // 1.0.
    const std::tuple<int, int, double> scales[] = { { 100, 80, 0.390625 }, { 40, 30, 0.3 }, { 128, 128, 0.5 },
        { 256, 10, 1.0 }, { 3000, 2000, 1.0 }, { 0, 0, 0.3 } };
    for (const auto &[w, h, scale] : scales) {
        EXPECT_DOUBLE_EQ(TileScale(w, h), scale) << w << "x" << h;
    }

    // The gap table starts fully open at 1, falls strictly at every step and is closed by index
    // 19.
    const auto &gaps = TScene3D::GapTable();
    EXPECT_DOUBLE_EQ(gaps[0], 1.0);
    EXPECT_NEAR(gaps[7], 0.99, 0.001); // still almost open after 7 steps
    EXPECT_NEAR(gaps[19], 0.0, 1e-12);
    for (int j = 1; j < TScene3D::kGapSteps; ++j) {
        EXPECT_LT(gaps[std::size_t(j)], gaps[std::size_t(j - 1)]);
    }

    // ScrollCurve climbs from 0.076 at index 0 to 1.0 at index 49.
    const std::pair<int, double> scroll[] = { { 0, 0.076 }, { 2, 0.217 }, { 10, 0.635 }, { 25, 0.959 }, { 49, 1.0 } };
    for (const auto &[i, value] : scroll) {
        EXPECT_NEAR(TScene3D::ScrollCurve(i), value, 0.001) << i;
    }
}

TEST(CaptionShortening, CutsTheMiddleUntilTheRestAndTheEllipsisFit)
{
    // Widths are in the font's own units, and every call below uses a limit of 10, except the
    // last, which uses 0.5.
    vimbrel::gl::OutlineFont font(QFont(QStringLiteral("Liberation Sans")));
    const QString shortName = QStringLiteral("IMG_01.jpg");
    ASSERT_LT(font.TextWidth(shortName), 10);
    // A name narrower than the limit comes back unchanged, together with its measured width.
    const TImageInfo::Measured same = TImageInfo::ShortenCaption(font, shortName, 10);
    EXPECT_EQ(same.Shown, shortName);
    EXPECT_DOUBLE_EQ(same.Width, font.TextWidth(shortName));

    const QString longName = QStringLiteral("Holiday at the lake with everyone, evening 2019.jpg");
    const TImageInfo::Measured cut = TImageInfo::ShortenCaption(font, longName, 10);
    // The cut keeps the start and the end of the name and puts one "..." where the middle was.
    EXPECT_TRUE(cut.Shown.startsWith(QStringLiteral("Holi"))) << cut.Shown.toStdString();
    EXPECT_TRUE(cut.Shown.endsWith(QStringLiteral("jpg"))) << cut.Shown.toStdString();
    EXPECT_EQ(cut.Shown.count(QStringLiteral("...")), 1);
    EXPECT_LE(cut.Width, 10.0);
    // The returned width is that of the shown text itself, measured again after the cut.
    EXPECT_NEAR(cut.Width, font.TextWidth(cut.Shown), 1e-9);
    // One character more would not have fitted.
    EXPECT_GT(cut.Width + font.Metrics(U'a').Advance, 10.0 - font.Metrics(U'W').Advance);

    // Where even "..." does not fit, the cutting ends with "..." alone instead of going on for ever.
    const TImageInfo::Measured tiny = TImageInfo::ShortenCaption(font, longName, 0.5);
    EXPECT_EQ(tiny.Shown, QStringLiteral("..."));
    EXPECT_GT(tiny.Width, 0.0);
    // The height is at least that of one capital letter, even when only "..." is shown.
    EXPECT_GE(tiny.Height, font.TextHeight(QStringLiteral("A")));
}

TEST_F(View3D, AScrollByThreeKeepsTheSixTilesStillInViewAndFillsThreeSlots)
{
    // The twenty pictures p00 to p19 become list entries 1 to 20, after "..".
    open(makeFolder(QStringLiteral("row"), numbered(20)));
    // Entry 0 is "..": the pictures are entries 1 to 20.
    cacheAll(5);
    // Slot 5 is the centre: slot s holds file CurrentIndex + s - 5, so with current 5, slots 1 to
    // 9 hold files 1 to 9.
    ASSERT_EQ(scene().CurrentIndex, 5);
    // Tiles and texture names are recorded by file so that the scroll below can be checked for
    // reuse.
    std::map<int, TImageInfo *> before;
    std::map<int, unsigned> names;
    for (int slot = 1; slot <= 9; ++slot) {
        TImageInfo *tile = scene().Slot(slot);
        EXPECT_EQ(tile->FState, 3);
        EXPECT_EQ(tile->FFileIndex, slot);
        before[tile->FFileIndex] = tile;
        names[tile->FFileIndex] = tile->FTextureName;
    }
    // Moving from 5 to 8 shifts the slots to files 4 to 12. Files 4 to 9 keep their tiles and
    // texture names, while files 10 to 12 fill slots 7 to 9.
    views->List()->selectionModel()->setCurrentIndex(views->ListModel()->index(8, 0), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(view->drkAnimTimer->isActive());
    scrollToEnd();
    EXPECT_EQ(scene().CurrentIndex, 8);
    // 16.0 is entry 8 at a spacing of 2.0 per entry.
    EXPECT_DOUBLE_EQ(scene().ScrollPos, 16.0);
    for (int slot = 1; slot <= 9; ++slot) {
        TImageInfo *tile = scene().Slot(slot);
        const int file = 8 + slot - 5;
        EXPECT_EQ(tile->FFileIndex, file);
        EXPECT_TRUE(tile->FLoaded);
        if (file <= 9) {
            EXPECT_EQ(tile, before[file]) << "file " << file << " kept its tile";
            EXPECT_EQ(tile->FTextureName, names[file]);
        }
        EXPECT_NE(tile->FTextureName, 0u);
    }
    // A jump of twelve refills every slot around the new current file.
    views->List()->selectionModel()->setCurrentIndex(views->ListModel()->index(20, 0), QItemSelectionModel::NoUpdate);
    scrollToEnd();
    EXPECT_EQ(scene().CurrentIndex, 20);
    for (int slot = 1; slot <= 9; ++slot) {
        // At current 20 the slots ask for files 16 to 24. Only 16 to 20 exist, so slots 1 to 5
        // load and slots 6 to 9 stay unloaded.
        EXPECT_EQ(scene().Slot(slot)->FLoaded, slot <= 5) << slot;
    }
    EXPECT_EQ(scene().Slot(1)->FFileIndex, 16);
}

TEST_F(View3D, ReflectionIsAQuarterBrightAndAntiAliasingSoftensTheEdges)
{
    // With captions off, no text lies in the rows below the floor that the reflection check reads.
    settings.ShowCaptionsText = false;
    view->ApplySettings();
    open(makeFolder(QStringLiteral("white"), { QStringLiteral("w.jpg") }, white(256)));
    cacheAll(1);
    const QImage plain = frame();
    const int floor = floorRow(plain);
    ASSERT_GT(floor, 0);
    const int x = plain.width() / 2;
    // Four rows above the floor lies inside the tile. Rows 1 to 6 below the floor hold the
    // reflection, and its brightest pixel is taken.
    const int tile = qGray(plain.pixel(x, floor - 4));
    int reflection = 0;
    for (int y = floor + 1; y <= floor + 6; ++y) {
        reflection = std::max(reflection, qGray(plain.pixel(x, y)));
    }
    // Bright at the floor line: a quarter of the brightness times the shading of the tile's bottom edge.
    EXPECT_GT(tile, 230);
    // 0.25 x 0.854 is about 0.214, so a tile of grey 240 should give a reflection near 51.
    EXPECT_NEAR(double(reflection) / tile, 0.25 * 0.854, 0.04);

    // Counts the pixels in one row whose grey lies strictly between 15% and 85% of the tile's
    // brightness, the part-covered pixels that appear only on smoothed edges.
    const auto between = [](const QImage &image, int row, int full) {
        int count = 0;
        for (int px = 0; px < image.width(); ++px) {
            const int g = qGray(image.pixel(px, row));
            count += g > full * 0.15 && g < full * 0.85 ? 1 : 0;
        }
        return count;
    };
    // Thirty rows above the floor, the row crosses both side edges of the tile, so antialiasing
    // has to add at least two in-between pixels.
    const int row = floor - 30;
    EXPECT_EQ(between(plain, row, tile), 0);
    settings.AntialiasingThumbEnabled = true;
    view->ApplySettings();
    const QImage smooth = frame();
    EXPECT_GE(between(smooth, row, tile), 2);
    // The anti-aliased frame keeps the same brightness inside the tile and in its reflection.
    EXPECT_NEAR(qGray(smooth.pixel(x, floor - 4)), tile, 3);
    EXPECT_NEAR(qGray(smooth.pixel(x, floor + 2)), qGray(plain.pixel(x, floor + 2)), 4);
}

TEST_F(View3D, ACaptionWithLatinCyrillicAndChineseIsDrawnUnderTheTile)
{
    // The name mixes an accented Latin letter, a Cyrillic letter and a Chinese character, so
    // glyphs from three scripts are drawn.
    const QString name = QStringLiteral("éж中.jpg");
    open(makeFolder(QStringLiteral("names"), { name }, white(64)));
    cacheAll(1);
    EXPECT_EQ(scene().Slot(5)->FShownCaption(), name);
    // Counts the pixels brighter than 150 from three rows below the floor down to the bottom,
    // where the caption is drawn.
    const auto inkBelow = [](const QImage &image, int floor) {
        int ink = 0;
        for (int y = floor + 3; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ink += qGray(image.pixel(x, y)) > 150 ? 1 : 0;
            }
        }
        return ink;
    };
    const QImage with = frame();
    const int floor = floorRow(with);
    // The frame just grabbed has built the caption's glyph lists.
    EXPECT_GE(scene().Font().ListCount(), 7);
    settings.ShowCaptionsText = false;
    view->ApplySettings();
    const QImage without = frame();
    ASSERT_GT(floor, 0);
    // With captions off, nothing below the floor is bright, so the ink counted in the first frame
    // belongs to the caption.
    EXPECT_EQ(inkBelow(without, floorRow(without)), 0);
    EXPECT_GT(inkBelow(with, floor), 40);

    // Another caption font: the lists are made again and the captions measured again, underlined now.
    const double width = scene().Slot(5)->FCaptionWidth();
    settings.ShowCaptionsText = true;
    settings.CapFontName = QStringLiteral("DejaVu Serif");
    settings.CapFontStyle = { 1, 0, 1, 0 };
    view->ApplySettings();
    // Right after ApplySettings the lists are gone; the next frame builds them again.
    EXPECT_EQ(scene().Font().ListCount(), 0);
    EXPECT_TRUE(scene().Slot(5)->FUnderline);
    EXPECT_NE(scene().Slot(5)->FCaptionWidth(), width);
    frame();
    EXPECT_GE(scene().Font().ListCount(), 7); // é, ж, 中, ".", "j", "p", "g"
}

TEST_F(View3D, RotatingRightFourTimesComesBackToZeroAndMirroredPicturesTurnTheOtherWay)
{
    open(makeFolder(QStringLiteral("turn"), numbered(2)));
    cacheAll(1);
    // Index 1 is p00, the centre tile. Its file record holds the angle and the flip flags that the
    // commands change.
    TImageFileInfo *record = state->ShownFiles().Objects(1);
    for (int turn = 1; turn <= 4; ++turn) {
        // Three ticks into the turn, a second command arrives and is dropped, so each loop adds
        // exactly 90 degrees within fifteen ticks.
        view->RotateViewRight();
        tick(3);
        view->RotateViewRight(); // ignored while the tile turns
        tick(12);
        EXPECT_EQ(scene().Slot(5)->FState, 3);
        // Angles stay below 360: the fourth turn gives 360 % 360 = 0.
        EXPECT_DOUBLE_EQ(record->Angle, (turn * 90) % 360) << turn;
        EXPECT_EQ(record->Modified, 1);
    }
    // FlipViewHoriz sets VFliped on the record and turns the tile 180 degrees about its vertical
    // axis.
    view->FlipViewHoriz();
    tick(15);
    EXPECT_EQ(record->VFliped, 1);
    EXPECT_DOUBLE_EQ(scene().Slot(5)->FAngleY, 180);
    // With one flag set, a right turn goes the other way, so 0 becomes 270.
    view->RotateViewRight();
    tick(15);
    EXPECT_DOUBLE_EQ(record->Angle, 270);

    // The grid form: the same rule on the records of the selected thumbnails.
    struct Case {
        double angle;
        int vflip, hflip;
        void (TView3D::*command)();
        double angleAfter;
        int vflipAfter, hflipAfter;
    };
    // One set flag reverses the turn (0 turned right becomes 270, 0 turned left becomes 90). Both
    // flags set turn as with none (0 turned right becomes 90). A flip toggles its flag and leaves
    // the angle alone.
    const Case cases[] = {
        { 0, 0, 0, &TView3D::RotateViewRight, 90, 0, 0 },
        { 270, 0, 0, &TView3D::RotateViewRight, 0, 0, 0 },
        { 0, 0, 0, &TView3D::RotateViewLeft, 270, 0, 0 },
        { 0, 1, 0, &TView3D::RotateViewRight, 270, 1, 0 },
        { 0, 1, 1, &TView3D::RotateViewRight, 90, 1, 1 },
        { 0, 0, 1, &TView3D::RotateViewLeft, 90, 0, 1 },
        { 90, 0, 0, &TView3D::FlipViewHoriz, 90, 1, 0 },
        { 90, 0, 1, &TView3D::FlipViewVert, 90, 0, 0 },
    };
    // In the grid form the commands act at once on the selected thumbnail's record, with no ticks
    // needed.
    views->ShowThumbnails();
    ASSERT_TRUE(state->GridFilled());
    views->Grid()->selectAt(2, false);
    TImageFileInfo *second = state->ShownFiles().Objects(2);
    for (const Case &c : cases) {
        second->Angle = c.angle;
        second->VFliped = std::uint8_t(c.vflip);
        second->HFliped = std::uint8_t(c.hflip);
        (view.get()->*c.command)();
        EXPECT_DOUBLE_EQ(second->Angle, c.angleAfter) << c.angle << " " << c.vflip << c.hflip;
        EXPECT_EQ(second->VFliped, c.vflipAfter);
        EXPECT_EQ(second->HFliped, c.hflipAfter);
    }
}

TEST_F(View3D, WheelMovesByNotchesInsideTheListAndCtrlWheelZoomsWithinItsLimits)
{
    open(makeFolder(QStringLiteral("wheel"), numbered(5)));
    const QModelIndex first = views->ListModel()->index(0, 0);
    views->List()->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    scrollToEnd();
    // One notch back at row 0 stays on row 0, yet the wheel is still reported as handled.
    EXPECT_TRUE(view->FormMouseWheel(-120, Qt::NoModifier, Qt::NoButton));
    EXPECT_EQ(views->List()->currentIndex().row(), 0);
    // 120 units make one notch, so 240 is two notches: row 0 to row 2.
    view->FormMouseWheel(240, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(views->List()->currentIndex().row(), 2);
    EXPECT_EQ(scene().ScrollTarget, 2);
    // Ten notches from row 2 would reach row 12, so the target is held at the last entry, 5.
    view->FormMouseWheel(1200, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(scene().ScrollTarget, 5); // ".." and five pictures
    // With Shift held or a mouse button down, the plain wheel does not move the list.
    view->FormMouseWheel(-120, Qt::ShiftModifier, Qt::NoButton);
    view->FormMouseWheel(-120, Qt::NoModifier, Qt::LeftButton);
    EXPECT_EQ(scene().ScrollTarget, 5);

    // Ctrl-wheel zooms, and ten ticks let each zoom finish before the next notch. Eight notches up
    // end at the upper bound 2.0, and twelve down end at the lower bound 0.4.
    for (int notch = 0; notch < 8; ++notch) {
        view->FormMouseWheel(120, Qt::ControlModifier, Qt::NoButton);
        view->FormMouseWheel(120, Qt::ControlModifier | Qt::ShiftModifier, Qt::NoButton); // a zoom runs
        tick(10);
    }
    EXPECT_DOUBLE_EQ(scene().ViewZoom, 2.0);
    for (int notch = 0; notch < 12; ++notch) {
        view->FormMouseWheel(-120, Qt::ControlModifier, Qt::NoButton);
        tick(10);
    }
    EXPECT_DOUBLE_EQ(scene().ViewZoom, 0.4);
}

TEST_F(View3D, DoubleClickOnTheCentredParentOpensItAndBackgroundPicksNothing)
{
    // top/sub is made inside top, so ".." in sub leads back to top.
    const QString top = makeFolder(QStringLiteral("top"), numbered(1));
    const QString sub = makeFolder(QStringLiteral("top/sub"), numbered(3));
    open(sub);
    ASSERT_EQ(state->ShownFiles().Objects(0)->FileName, QStringLiteral(".."));
    // Entry 0 is "..", which is current when the folder opens, so it sits in the centre slot.
    ASSERT_EQ(scene().CurrentIndex, 0);

    // The corner is background: after a frame no slot is hovered, and a double click leaves the
    // folder as it is.
    mouseAt(QPoint(2, 2));
    frame();
    EXPECT_EQ(scene().HoveredSlot, -1);
    view->drkGlOutDblClick();
    EXPECT_EQ(state->CurrentFolder(), sub);

    // The panel's centre hits the centre tile, slot 5, which holds "..".
    mouseAt(QPoint(panel->width() / 2, panel->height() / 2));
    frame();
    ASSERT_EQ(scene().HoveredSlot, 5);
    // The spy is set before the double click so the report of opening top is caught.
    QSignalSpy opened(state, &TBrowsingState::ReportHandled);
    view->drkGlOutDblClick();
    ASSERT_TRUE(opened.wait(20000));
    EXPECT_EQ(state->CurrentFolder(), top);
}

TEST_F(View3D, AWaitingTileFadesItsThumbnailInAndAFailedPictureEndsAsTheNoPictureIcon)
{
    // The loader stopped first: nothing reaches the cache but what the test puts there.
    browsing->Thumbs().Stop();
    const QString folder = makeFolder(QStringLiteral("wait"), numbered(2));
    // p02.jpg is written as plain text beside the two real pictures, so no thumbnail can be made
    // from it. It becomes entry 3, after "..", p00 and p01.
    QFile broken(folder + QStringLiteral("p02.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    open(folder);
    // Current is entry 1, p00, in the centre slot; slot 6 holds p01 and slot 7 holds the broken
    // file.
    views->List()->selectionModel()->setCurrentIndex(views->ListModel()->index(1, 0), QItemSelectionModel::NoUpdate);
    scrollToEnd();
    TImageInfo *tile = scene().Slot(5);
    ASSERT_EQ(tile->FFileIndex, 1);
    EXPECT_EQ(tile->FState, 4);
    EXPECT_FALSE(tile->FTilted);
    {
        // The shown files waiting went to the head of the queue, ahead of the others around them.
        std::lock_guard lock(state->LoadingQueueLock());
        // The queue is read under its lock, and the first three names are sorted so that only
        // which files they are is compared.
        QStringList head = state->LoadingQueue().mid(0, 3);
        head.sort();
        EXPECT_EQ(head, QStringList({ folder + "p00.jpg", folder + "p01.jpg", folder + "p02.jpg" }));
    }
    // With no cached picture the tile keeps state 4 while its step counter goes on.
    tick(3);
    EXPECT_EQ(tile->FState, 4);
    EXPECT_EQ(tile->FStep, 4); // the waiting frames turn

    TCash &cash = browsing->Thumbs().Cash();
    // p01 is not cached, so only the centre tile and the broken file can change.
    cash.SetBitmapToCash(folder + QStringLiteral("p00.jpg"));
    cash.SetBitmapToCash(folder + QStringLiteral("p02.jpg"));
    tick(1);
    EXPECT_EQ(tile->FState, 5);
    // Once the tile takes the picture, its cache entry is marked in use.
    EXPECT_TRUE(cash.FindFile(folder + QStringLiteral("p00.jpg"))->InUse());
    tick(7);
    EXPECT_EQ(tile->FState, 6);
    EXPECT_TRUE(tile->FTilted);
    // TileScale(64, 48) is 0.3, the lower bound, since 64/256 is only 0.25.
    EXPECT_DOUBLE_EQ(tile->FScale, TileScale(64, 48));
    // State 6 holds through the next six ticks and ends on the seventh.
    tick(6);
    EXPECT_EQ(tile->FState, 6);
    tick(1);
    EXPECT_EQ(tile->FState, 3);

    TImageInfo *failed = scene().Slot(7);
    ASSERT_EQ(failed->FFileIndex, 3);
    // After fourteen more ticks the broken file ends in state 7, drawn square at half scale.
    tick(14);
    EXPECT_EQ(failed->FState, 7);
    EXPECT_DOUBLE_EQ(failed->FScale, 0.5);
    EXPECT_DOUBLE_EQ(failed->FAspect, 1.0);
}

TEST_F(View3D, RemovingTheCentreFileClosesTheGapOverOneSecondWithoutAJump)
{
    // The entries are ".." and p00 to p04, so current 3 is p02.
    open(makeFolder(QStringLiteral("gap"), numbered(5)));
    views->List()->selectionModel()->setCurrentIndex(views->ListModel()->index(3, 0), QItemSelectionModel::NoUpdate);
    scrollToEnd();
    ASSERT_EQ(scene().CurrentIndex, 3);
    frame();
    // The positions are read after a frame, before the removal.
    const double left = scene().SlotPositions[3];
    const double right = scene().SlotPositions[5];
    const QString removed = state->ShownFiles().Strings(3);

    // Removing the current file opens a gap, which stays as one entry in the state's gap list
    // until it has closed.
    views->RemoveFromView3D({ removed });
    frame();
    // The neighbours stay where they stood: the one on the left is now current, the camera has not moved.
    EXPECT_EQ(scene().CurrentIndex, 2);
    // 6.0 is still entry 3 at a spacing of 2.0: the camera stays put while the current index drops
    // to 2.
    EXPECT_DOUBLE_EQ(scene().ScrollPos, 6.0);
    EXPECT_DOUBLE_EQ(scene().SlotPositions[4], left);
    EXPECT_DOUBLE_EQ(scene().SlotPositions[5], right);
    EXPECT_EQ(state->GapList().size(), 1);

    // Twenty ticks in all close the gap; after the first ten, the slot has moved by less than 0.1.
    tick(10);
    frame();
    EXPECT_GT(scene().SlotPositions[5], right - 0.1); // still almost open half way
    tick(10);
    EXPECT_TRUE(state->GapList().isEmpty());
    // The file after the removed one now has index 3, at position 6.0 with the normal spacing of
    // 2.0, in the centre slot.
    EXPECT_EQ(scene().CurrentIndex, 3);
    EXPECT_DOUBLE_EQ(scene().CurrentPos, 6.0);
    EXPECT_DOUBLE_EQ(state->ShownFiles().Objects(3)->RowSpacing, 2.0);
    EXPECT_EQ(scene().Slot(5)->FFileIndex, 3);
}

TEST_F(View3D, EveryFrameVariantDrawsWithoutGlErrorsAndTheLoadingTextReplacesThePlainFrame)
{
    open(makeFolder(QStringLiteral("variants"), numbered(3), white(256)));
    cacheAll(2);
    // Each pair is thumb antialiasing and text antialiasing, and all four combinations are drawn.
    const std::pair<bool, bool> variants[] = { { false, false }, { true, false }, { false, true }, { true, true } };
    for (const auto &[tiles, texts] : variants) {
        settings.AntialiasingThumbEnabled = tiles;
        settings.AntialiasingTextEnabled = texts;
        view->ApplySettings();
        const QImage image = frame();
        // glGetError needs the panel's context to be current, and doneCurrent releases it again
        // before the next frame.
        panel->makeCurrent();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << tiles << texts;
        panel->doneCurrent();
        // The logo plate at the top and the centre tile are there in every variant.
        EXPECT_GT(qGray(image.pixel(image.width() / 2, image.height() / 2)), 60) << tiles << texts;
    }

    // Counts the pixels brighter than 80 in the top fifth of the frame, where the logo plate sits.
    const auto inkInTopFifth = [](const QImage &image) {
        int ink = 0;
        for (int y = 0; y < image.height() / 5; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ink += qGray(image.pixel(x, y)) > 80 ? 1 : 0;
            }
        }
        return ink;
    };
    settings.AntialiasingThumbEnabled = false;
    settings.AntialiasingTextEnabled = false;
    view->ApplySettings();
    EXPECT_GT(inkInTopFifth(frame()), 100); // the logo
    // Clearing the list puts up the loading text in place of the logo.
    state->ClearList(true);
    EXPECT_TRUE(scene().LoadingTextShown);
    // Eight ticks of the loading timer bring the pulse to 0.8.
    for (int i = 0; i < 8; ++i) {
        view->tmrLoadingTimer();
    }
    EXPECT_NEAR(scene().LoadingPulse, 0.8, 1e-9);
    const QImage loading = frame();
    EXPECT_EQ(inkInTopFifth(loading), 0);
    int text = 0;
    for (int y = 0; y < loading.height(); ++y) {
        for (int x = 0; x < loading.width(); ++x) {
            text += qGray(loading.pixel(x, y)) > 150 ? 1 : 0;
        }
    }
    // More than 500 bright pixels anywhere in the frame are taken to be the loading text.
    EXPECT_GT(text, 500);
}
