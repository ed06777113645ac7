// Pictures the browsing views as a user sees them, for looking at: a folder of a few hundred photograph-like
// JPEGs (portrait and landscape, some rated, in albums, captioned or turned) opened in the grid and in the
// detail list under the dark skin. Run under X:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/<preset>/bench/vimbrel_grid_shots <output folder> [files]
// Writes grid.png, grid-small.png, grid-scrolled.png, list.png and error.png into the output folder.
#include "BenchWindow.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "catalogue/workers/SortObject.h"
#include "core/FileTypes.h"
#include "mainwindow/CatalogueFile.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/SaveChangedRecords.h"
#include "platform/db/Connection.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "platform/skin/DarkStyle.h"
#include "platform/skin/Theme.h"
#include "support/PictureBuilder.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

using vimbrel::imaging::ThumbnailGrid;

namespace {

// Runs the event loop until the signal named in the old SIGNAL() form is emitted, returning false
// after ms milliseconds without it; only the first folder wait checks the result.
bool waitFor(QObject *sender, const char *signal, int ms)
{
    QSignalSpy spy(sender, signal);
    return spy.wait(ms);
}

} // namespace

// Runs the shot tool. It prints usage and returns 2 without an output folder, and returns 1 when
// the folder's list never arrives. Other waits only bound the time, so a shot may be taken before
// its pictures are painted.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vimbrel_grid_shots <output folder> [files]\n");
        return 2;
    }
    // The dark style, palette and sheet are set on the application before the window is made.
    vimbrel::skin::installFontSubstitutions();
    app.setStyle(new vimbrel::skin::DarkStyle);
    app.setPalette(vimbrel::skin::darkPalette());
    app.setStyleSheet(vimbrel::skin::darkStyleSheet());
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 300;
    QDir().mkpath(out);
    vimbrel::db::Connection::ensureLockFolder();
    BuildFileTypes();

    QTemporaryDir work;
    const QString catalogueFile = work.path() + QStringLiteral("/Base.fdb");
    vimbrel::mainwindow::CopyCatalogueTemplate(QStringLiteral(VIMBREL_TEMPLATE), catalogueFile);
    // The two subfolders appear as folder entries in the listing, which the marking loop below
    // skips by IsFolder.
    const QString folder = work.path() + QStringLiteral("/Holiday 2026/");
    QDir().mkpath(folder + QStringLiteral("Beach"));
    QDir().mkpath(folder + QStringLiteral("Mountains and lakes of the north"));
    for (int i = 0; i < count; ++i) {
        // One file in seven is portrait: i = 3, 10, 17 get 800 x 1200, the rest 1200 x 800.
        const bool portrait = i % 7 == 3;
        vimbrel::test::JpegSpec spec = vimbrel::test::jpegSpec(portrait ? 800 : 1200, portrait ? 1200 : 800);
        spec.image = benchgrid::scenery(spec.width, spec.height, i);
        spec.quality = 85;
        // Names run from DSC_1000.jpg, so they keep four digits while count is at most 9000.
        vimbrel::test::writeJpeg(folder + QStringLiteral("DSC_%1.jpg").arg(i + 1000), spec);
    }
    // A file named as a picture whose content is not one, so the folder holds an entry that cannot
    // be decoded.
    vimbrel::test::writeFile(folder + QStringLiteral("broken.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not a picture"));

    TdmDark module(catalogueFile);
    benchgrid::Window window(QSize(1200, 800));
    TBrowseViews &views = *window.views;
    TFolderSource &folderSource = *window.folder;
    TImageFileList &shown = window.state->ShownFiles();
    QTreeView *list = window.list;

    folderSource.OpenFolder(folder, {}, true);
    // The shown list and the grid are filled only once ReportHandled arrives; without it within 60
    // s there is nothing to picture.
    if (!waitFor(window.state, SIGNAL(ReportHandled()), 60000)) {
        std::fprintf(stderr, "the folder did not arrive\n");
        return 1;
    }
    // Marks as a user would have set them.
    for (int i = 0; i < shown.Count(); ++i) {
        TImageFileInfo *record = shown.Objects(i);
        if (record->IsFolder) {
            continue;
        }
        record->SetRating(i % 6);
        record->CategoryID = i % 4 == 0 ? 1 : 0;
        if (i % 9 == 2) {
            record->Caption = QStringLiteral("Sunset over the bay, with the boats coming home");
        }
        if (i == 6) {
            record->Angle = 90;
        }
        record->Width = i % 7 == 3 ? 800 : 1200;
        record->Height = i % 7 == 3 ? 1200 : 800;
        views.RefreshRecord(i);
    }
    ThumbnailGrid *grid = views.Grid();
    grid->selectAt(5, false);
    grid->selectAt(8, true);
    grid->setFocus();
    grid->viewport()->update();
    // The wait runs only when thumbnails are still missing, since a signal emitted before the spy
    // exists is not seen and the call would sit out the full 60 s.
    if (!grid->allVisibleReady()) {
        waitFor(grid, SIGNAL(visibleThumbnailsReady()), 60000);
    }
    window.widget.grab().save(out + QStringLiteral("/grid.png"));

    // Thumbnails at their smallest; the wait for one tick of the views' timerThumbs timer, at most
    // 5 s, comes before the shot.
    views.ThumbSizeTrack()->setValue(0);
    waitFor(views.findChild<QTimer *>(QStringLiteral("timerThumbs")), SIGNAL(timeout()), 5000);
    if (!grid->allVisibleReady()) {
        waitFor(grid, SIGNAL(visibleThumbnailsReady()), 60000);
    }
    window.widget.grab().save(out + QStringLiteral("/grid-small.png"));

    // Scrolling to the end brings cells on screen whose thumbnails may not be decoded yet.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    if (!grid->allVisibleReady()) {
        waitFor(grid, SIGNAL(visibleThumbnailsReady()), 60000);
    }
    window.widget.grab().save(out + QStringLiteral("/grid-scrolled.png"));

    // Both lists sit in the window's layout, so the grid is hidden and the detail list shown by
    // hand; rows 4 to 6 are then selected across columns 0 to 5.
    views.Show3DView();
    grid->hide();
    list->show();
    list->setFocus();
    list->selectionModel()->select(
        QItemSelection(views.ListModel()->index(4, 0), views.ListModel()->index(6, 5)), QItemSelectionModel::Select);
    // 200 ms of events so the list paints before the grab.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    window.widget.grab().save(out + QStringLiteral("/list.png"));
    // A folder that cannot be read: its error over an empty grid.
    views.ShowThumbnails();
    list->hide();
    grid->show();
    folderSource.OpenFolder(work.path() + QStringLiteral("/gone/"), {}, true);
    waitFor(window.state, SIGNAL(ReportHandled()), 60000);
    window.widget.grab().save(out + QStringLiteral("/error.png"));
    std::printf("wrote %s/{grid,grid-small,grid-scrolled,list,error}.png\n", qPrintable(out));
    return 0;
}
