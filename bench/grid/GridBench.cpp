// Opening a big folder in the thumbnail grid, as the main window does it: a real catalogue made from the built
// template, the folder reader, the grid filled from its report, thumbnails decoded on the pool. Run under X:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/<preset>/bench/vimbrel_bench_grid [files] [distinct] [w] [h] [threads]
//       [jpeg|progressive|png]
// Defaults: 10000 files made from 40 distinct 3000 x 2000 baseline JPEG pictures (hard links, so the disk holds 40).
// The folder is visited twice, then once more after a restart (a new connection and window).
// Each visit prints: time until the reader's list arrives and the grid is filled, until the first screen of
// thumbnails is painted with at least one picture, until every thumbnail on screen is painted; then a fling
// through the whole list one page per 16 ms tick: the slowest step (scroll + paint), how many painted cells were
// still waiting for their picture; the decoded thumbnails kept at the end and the process's peak memory.
#include "BenchWindow.h"
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "catalogue/workers/SortObject.h"
#include "core/FileTypes.h"
#include "mainwindow/CatalogueFile.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/SaveChangedRecords.h"
#include "platform/db/Connection.h"
#include "platform/imaging/Imaging.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "support/PictureBuilder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

using vimbrel::imaging::ThumbnailGrid;

namespace {

// The most resident memory since the start or the last resetPeak (VmHWM).
long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

// Starts the peak over from the memory held now, so making the pictures does not count.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

long currentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void makeFolder(const QString &folder, int count, int distinct, int width, int height, const QString &kind)
{
    QDir().mkpath(folder);
    QStringList sources;
    const QString extension = kind == QLatin1String("png") ? QStringLiteral("png") : QStringLiteral("jpg");
    const auto name
        = [&](int i) { return folder + QStringLiteral("IMG_%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(extension); };
    for (int i = 0; i < distinct; ++i) {
        const QString path = name(i);
        if (kind == QLatin1String("png")) {
            vimbrel::imaging::save(path, benchgrid::scenery(width, height, i));
        } else {
            vimbrel::test::JpegSpec spec = vimbrel::test::jpegSpec(width, height);
            spec.quality = 85;
            spec.progressive = kind == QLatin1String("progressive");
            spec.image = benchgrid::scenery(width, height, i);
            vimbrel::test::writeJpeg(path, spec);
        }
        sources.append(path);
    }
    for (int i = distinct; i < count; ++i) {
        const QString path = name(i);
        if (::link(QFile::encodeName(sources[i % distinct]).constData(), QFile::encodeName(path).constData()) != 0) {
            QFile::copy(sources[i % distinct], path);
        }
    }
    std::printf("made %s: %d %s files from %d pictures of %d x %d\n", qPrintable(folder), count, qPrintable(kind),
        distinct, width, height);
}

// Times paints of the grid's viewport.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(ThumbnailGrid *grid)
        : m_grid(grid)
    {
        grid->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_grid->viewport() && event->type() == QEvent::Paint && armed) {
            const QPair<int, int> visible = m_grid->visibleRange();
            int ready = 0;
            for (int i = visible.first; i <= visible.second; ++i) {
                ready += m_grid->isThumbnailReady(i) ? 1 : 0;
            }
            const int cells = std::max(0, visible.second - visible.first + 1);
            if (firstPicture < 0 && ready > 0) {
                firstPicture = clock.nsecsElapsed() / 1e6;
            }
            if (allVisible < 0 && cells > 0 && ready == cells) {
                allVisible = clock.nsecsElapsed() / 1e6;
                if (loop) {
                    loop->quit();
                }
            }
            paintedCells += cells;
            waitingCells += cells - ready;
        }
        return false;
    }

    bool armed = false;
    QElapsedTimer clock;
    double firstPicture = -1;
    double allVisible = -1;
    long paintedCells = 0;
    long waitingCells = 0;
    QEventLoop *loop = nullptr;

private:
    ThumbnailGrid *m_grid;
};

void visit(const char *label, benchgrid::Window &window, const QString &folder)
{
    ThumbnailGrid *grid = window.views->Grid();
    PaintWatch watch(grid);
    QEventLoop loop;
    watch.loop = &loop;
    double listed = -1;
    QObject::connect(
        window.state, &TBrowsingState::ReportHandled, &loop, [&] { listed = watch.clock.nsecsElapsed() / 1e6; });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(300'000);
    watch.clock.start();
    watch.armed = true;
    window.folder->OpenFolder(folder, {}, true);
    loop.exec();
    const int count = grid->count();
    const QPair<int, int> visible = grid->visibleRange();

    // A fling through the list: one page per 16 ms tick, each step scrolled and painted at once.
    watch.paintedCells = 0;
    watch.waitingCells = 0;
    watch.loop = nullptr;
    QScrollBar *bar = grid->verticalScrollBar();
    double slowest = 0;
    double total = 0;
    int steps = 0;
    int slowestStep = -1;
    int over16 = 0;
    QTimer tick;
    tick.setInterval(16);
    QEventLoop fling;
    QObject::connect(&tick, &QTimer::timeout, &fling, [&] {
        QElapsedTimer step;
        step.start();
        bar->setValue(bar->value() + bar->pageStep());
        grid->viewport()->repaint();
        const double ms = step.nsecsElapsed() / 1e6;
        if (ms > slowest) {
            slowest = ms;
            slowestStep = steps;
        }
        over16 += ms > 16 ? 1 : 0;
        total += ms;
        ++steps;
        if (bar->value() >= bar->maximum()) {
            fling.quit();
        }
    });
    tick.start();
    fling.exec();
    tick.stop();
    // Let the last screen arrive.
    QEventLoop settle;
    QObject::connect(grid, &ThumbnailGrid::visibleThumbnailsReady, &settle, &QEventLoop::quit);
    QObject::connect(&guard, &QTimer::timeout, &settle, &QEventLoop::quit);
    guard.start(60'000);
    if (!grid->allVisibleReady()) {
        settle.exec();
    }

    // The grid's own painting of a full screen, without the trip to the X server.
    QImage canvas(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer paintClock;
    paintClock.start();
    constexpr int kPaints = 20;
    for (int i = 0; i < kPaints; ++i) {
        grid->viewport()->render(&canvas);
    }
    const double paintMs = paintClock.nsecsElapsed() / 1e6 / kPaints;

    // Select All in the grid while the detail list holds the list too: every record, row and thumbnail follows.
    window.views->Show3DView();
    window.views->ShowThumbnails();
    QElapsedTimer selectClock;
    selectClock.start();
    window.views->aSelectAllExecute();
    const double selectAllMs = selectClock.nsecsElapsed() / 1e6;
    window.views->aSelectNoneExecute();

    std::printf("%s: %d entries, %d cells on screen\n", label, count, visible.second - visible.first + 1);
    std::printf("  select all in the grid, the detail list following: %.1f ms\n", selectAllMs);
    std::printf("  painting one full screen into an image: %.2f ms\n", paintMs);
    std::printf("  list arrived and grid filled:     %9.1f ms\n", listed);
    std::printf("  first screen painted with pictures:%8.1f ms\n", watch.firstPicture);
    std::printf("  every thumbnail on screen painted: %8.1f ms\n", watch.allVisible);
    std::printf("  fling of %d pages: slowest step %.1f ms (step %d), mean %.2f ms, %d steps over 16 ms; cells painted "
                "%ld, of them waiting for their picture %ld\n",
        steps, slowest, slowestStep, steps ? total / steps : 0.0, over16, watch.paintedCells, watch.waitingCells);
    std::printf("  decoded thumbnails kept at the end: %d\n", grid->readyCount());
    std::printf("  memory: now %ld MB, peak %ld MB\n", currentKilobytes() / 1024, peakKilobytes() / 1024);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const int distinct = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    const int width = argc > 3 ? std::atoi(argv[3]) : 3000;
    const int height = argc > 4 ? std::atoi(argv[4]) : 2000;
    const int threads = argc > 5 ? std::atoi(argv[5]) : 0; // decoding threads; 0 keeps the grid's choice

    // jpeg (baseline), progressive or png
    const QString kind = argc > 6 ? QString::fromLatin1(argv[6]) : QStringLiteral("jpeg");
    vimbrel::db::Connection::ensureLockFolder();
    BuildFileTypes();

    QTemporaryDir work;
    const QString catalogueFile = work.path() + QStringLiteral("/Base.fdb");
    vimbrel::mainwindow::CopyCatalogueTemplate(QStringLiteral(VIMBREL_TEMPLATE), catalogueFile);
    const QString folder = work.path() + QStringLiteral("/pictures/");
    makeFolder(folder, count, distinct, width, height, kind);
    resetPeak();
    std::printf("memory before opening: now %ld MB, peak %ld MB\n", currentKilobytes() / 1024, peakKilobytes() / 1024);
    {
        TdmDark module(catalogueFile);
        benchgrid::Window window(QSize(1400, 900));
        if (threads > 0) {
            window.views->Grid()->setLoaderThreads(threads);
        }
        visit("first visit (catalogue rows inserted)", window, folder);
        window.state->SetCurrentFolder({});
        visit("second visit", window, folder);
    }
    {
        // A restart: a new catalogue connection and window, nothing kept in memory but what the catalogue stored.
        ClearCatalogueState();
        TdmDark module(catalogueFile);
        benchgrid::Window window(QSize(1400, 900));
        if (threads > 0) {
            window.views->Grid()->setLoaderThreads(threads);
        }
        visit("after a restart", window, folder);
    }
    std::printf("memory at the end: now %ld MB, peak %ld MB\n", currentKilobytes() / 1024, peakKilobytes() / 1024);
    return 0;
}
