// Folder reader speed against the cost of listing and stat-ing the folder (the floor), on real folders of
// JPEG files and a real catalogue made from the built template, all in a temporary folder:
//   build/<preset>/bench/vimbrel_bench_folder [small files, default 10000] [big files, default 1000] [second visits, 3]
// Each folder is read twice into a fresh catalogue: the first visit inserts every file (auto-rotate on, so each
// new file's EXIF orientation is read), the second finds every row present.
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/workers/SortObject.h"
#include "catalogue/workers/ThreadFolderOpening.h"
#include "core/FileTypes.h"
#include "platform/db/Connection.h"
#include "common/FolderReaderRun.h"
#include "support/PictureBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

using Receiver = vimbrel::bench::FolderReaderReceiver;

namespace {

int g_repeats = 3; // second visits; the best counts

// Listing and stat-ing every entry: what any reader of the folder must at least pay.
double floorSeconds(const QString &folder, int &entries)
{
    QElapsedTimer timer;
    timer.start();
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    entries = 0;
    while (const dirent *entry = readdir(dir)) {
        struct stat info {};
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0) {
            ++entries;
        }
    }
    closedir(dir);
    return timer.nsecsElapsed() / 1e9;
}

double readSeconds(const QString &folder, Receiver &receiver, const TSortObject &sort, bool autoRotate = true)
{
    QElapsedTimer timer;
    timer.start();
    vimbrel::bench::runFolderReader(folder, receiver, sort, autoRotate);
    return timer.nsecsElapsed() / 1e9;
}

void makeFolder(const QString &folder, int count, const vimbrel::test::JpegSpec &spec)
{
    QDir().mkpath(folder);
    const QByteArray bytes = vimbrel::test::makeJpeg(spec);
    for (int i = 0; i < count; ++i) {
        vimbrel::test::writeFile(folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), bytes);
    }
    std::printf("made %s: %d files of %lld bytes\n", qPrintable(folder), count, static_cast<long long>(bytes.size()));
}

std::unique_ptr<TdmDark> freshCatalogue(const QString &catalogueFile)
{
    QFile::remove(catalogueFile);
    QFile::copy(QStringLiteral(VIMBREL_TEMPLATE), catalogueFile);
    QFile::setPermissions(catalogueFile, QFile::ReadOwner | QFile::WriteOwner);
    auto module = std::make_unique<TdmDark>(catalogueFile);
    ClearCatalogueState();
    return module;
}

void measure(const QString &label, const QString &folder, const QString &catalogueFile)
{
    TSortObject sort;
    Receiver receiver;
    // The first visit without reading any picture: the inserts alone.
    auto module = freshCatalogue(catalogueFile);
    const double insertsOnly = readSeconds(folder, receiver, sort, false);
    module.reset();
    module = freshCatalogue(catalogueFile);

    int entries = 0;
    double floor = floorSeconds(folder, entries);
    for (int i = 0; i < 2; ++i) {
        int again = 0;
        floor = std::min(floor, floorSeconds(folder, again));
    }
    const double first = readSeconds(folder, receiver, sort);
    const int listed = receiver.result ? receiver.result->Files.Count() : 0;
    double second = readSeconds(folder, receiver, sort);
    for (int i = 1; i < g_repeats; ++i) {
        second = std::min(second, readSeconds(folder, receiver, sort));
    }
    const auto rate = [&](double seconds) { return seconds > 0 ? entries / seconds : 0.0; };
    std::printf("%s: %d entries, %d listed\n", qPrintable(label), entries, listed);
    std::printf("  floor (list + stat):   %9.1f ms  %12.0f files/s\n", floor * 1e3, rate(floor));
    std::printf("  first visit, no EXIF:  %9.1f ms  %12.0f files/s\n", insertsOnly * 1e3, rate(insertsOnly));
    std::printf("  first visit (inserts): %9.1f ms  %12.0f files/s\n", first * 1e3, rate(first));
    std::printf("  second visit:          %9.1f ms  %12.0f files/s  (%.2f x floor)\n", second * 1e3, rate(second),
        floor > 0 ? second / floor : 0.0);
    std::fflush(stdout);
    receiver.result.reset();
    module.reset();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int smallCount = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const int bigCount = argc > 2 ? std::atoi(argv[2]) : 1'000;
    if (argc > 3) {
        g_repeats = std::max(1, std::atoi(argv[3]));
    }
    vimbrel::db::Connection::ensureLockFolder();
    BuildFileTypes();

    QTemporaryDir work;
    const QString catalogueFile = work.path() + QStringLiteral("/Base.fdb");
    vimbrel::test::ExifSpec exif;
    exif.orientation = 6;

    if (smallCount > 0) {
        vimbrel::test::JpegSpec small;
        small.width = 160;
        small.height = 120;
        small.exif = exif;
        const QString folder = work.path() + QStringLiteral("/small/");
        makeFolder(folder, smallCount, small);
        measure(QStringLiteral("small JPEGs"), folder, catalogueFile);
    }
    if (bigCount > 0) {
        vimbrel::test::JpegSpec big;
        big.width = 6000;
        big.height = 4000;
        big.quality = 75;
        big.exif = exif;
        const QString folder = work.path() + QStringLiteral("/big/");
        makeFolder(folder, bigCount, big);
        measure(QStringLiteral("24-megapixel JPEGs"), folder, catalogueFile);
    }
    return 0;
}
