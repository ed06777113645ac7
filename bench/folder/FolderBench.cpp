// Folder reader speed against the cost of listing and stat-ing the folder (the floor), on real folders of
// JPEG files and a real catalogue made from the built template, all in a temporary folder:
//   build/<preset>/bench/vimbrel_bench_folder [small files, default 10000] [big files, default 1000] [runs, 3]
// Each run reads each folder twice into a fresh catalogue: the first visit inserts every file (auto-rotate on, so
// each new file's EXIF orientation is read; the list arrives before the rows are written), the second finds every
// row present. Then our row writing alone against Firebird's own insert loop in isql-fb on the same template.
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/IndexStatistics.h"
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
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

using Receiver = vimbrel::bench::FolderReaderReceiver;

namespace {

// The third argument replaces this value, raised to at least 1.
int g_repeats = 3; // runs of each measure

// Listing and stat-ing every entry: what any reader of the folder must at least pay.
double floorSeconds(const QString &folder, int &entries)
{
    QElapsedTimer timer;
    timer.start();
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    entries = 0;
    // readdir also returns `.` and `..`, and each is counted when its fstatat succeeds. An
    // ordinary folder of N files therefore gives N + 2. With flags 0, fstatat follows symbolic
    // links.
    while (const dirent *entry = readdir(dir)) {
        struct stat info {};
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0) {
            ++entries;
        }
    }
    closedir(dir);
    return timer.nsecsElapsed() / 1e9;
}

// This returns the time until the reader has ended, after its rows are written. `listSeconds`
// comes from runFolderReader's own clock, which starts slightly after this timer.
double readSeconds(const QString &folder, Receiver &receiver, const TSortObject &sort, bool autoRotate = true,
    double *listSeconds = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    vimbrel::bench::runFolderReader(folder, receiver, sort, autoRotate, listSeconds);
    return timer.nsecsElapsed() / 1e9;
}

// Median and spread of a few runs.
struct Spread {
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    // For an even count the upper middle is taken: {1, 2, 3, 4} gives 3. An empty list gives 0.
    double median() const
    {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

void printMs(const char *label, const Spread &spread, int entries)
{
    std::printf("  %-34s %9.1f ms (%.1f-%.1f)  %10.0f files/s\n", label, spread.median() * 1e3, spread.min() * 1e3,
        spread.max() * 1e3, spread.median() > 0 ? entries / spread.median() : 0.0);
}

void printRate(const char *label, const Spread &seconds, int rows)
{
    // Dividing by the longest time gives the lowest rate, so the range prints low to high. For
    // example, 10,000 rows taking between 2 and 4 s prints 2500-5000.
    std::printf("  %-34s %9.0f rows/s (%.0f-%.0f)\n", label, rows / seconds.median(), rows / seconds.max(),
        rows / seconds.min());
}

// Our row writing alone: the reader's statement and units, on records made in memory.
double ourInsertSeconds(int rows)
{
    // The records are sized once and never grown, so the pointers taken into them stay valid for
    // the whole timed loop.
    std::vector<TImageFileInfo> records(static_cast<size_t>(rows));
    std::vector<TImageFileInfo *> pointers;
    // This folder id only names a path for the rows; nothing is read from the disk there.
    const std::int32_t catalogId = GetCatalogID(QStringLiteral("/bench/inserts/"));
    for (int i = 0; i < rows; ++i) {
        TImageFileInfo &record = records[static_cast<size_t>(i)];
        record.FileName = QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        record.TypeName = QStringLiteral("JPG");
        record.CatalogID = catalogId;
        record.FileDate = 45000.5;
        record.FileSize = 12345;
        record.Angle = 90;
        pointers.push_back(&record);
    }
    QElapsedTimer timer;
    timer.start();
    // Rows are handed over in slices of at most `kRowChunk`, as the reader stores them, and the
    // last slice may be shorter. With a chunk of 500, for instance, 10,002 rows would make 20 full
    // slices and one of 2.
    for (size_t first = 0; first < pointers.size(); first += TThreadFolderOpening::kRowChunk) {
        const size_t end = std::min(pointers.size(), first + TThreadFolderOpening::kRowChunk);
        StoreFolderChanges(
            { pointers.begin() + std::ptrdiff_t(first), pointers.begin() + std::ptrdiff_t(end) }, {}, {}, false);
    }
    // Refreshing the index statistics falls inside the timing, so it is charged to our writing.
    RefreshStaleIndexStatistics(dmDark->zCon);
    return timer.nsecsElapsed() / 1e9;
}

// Firebird's own loop: an EXECUTE BLOCK inserting the same rows in isql-fb, on a fresh copy of the template, less
// the same run with no rows (the tool's start and connection).
double firebirdLoopSeconds(const QString &work, int rows)
{
    // Every call starts from a new copy of the template, so the empty run and the full run begin
    // from the same file. `SET TERM` lets the semicolons inside the block pass to Firebird.
    const auto run = [&](int count) {
        const QString file = work + QStringLiteral("/Loop.fdb");
        QFile::remove(file);
        QFile::copy(QStringLiteral(VIMBREL_TEMPLATE), file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        const QString script = work + QStringLiteral("/loop.sql");
        QFile out(script);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(
            QStringLiteral("SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO FILES(CAPTION, FILENAME, TYPENAME, CATEGORYID, CATALOGID, RATING, ANGLE, "
                           "VFLIPED, HFLIPED, WIDTH, HEIGHT, FILEDATE, FILESIZE, ISTHUMB) VALUES ('', 'IMG_' || "
                           ":I || '.jpg', 'JPG', 0, 1, 0, 90, 0, 0, 0, 0, CURRENT_TIMESTAMP, 12345, 0); I = I + 1; "
                           "END END^\nSET TERM ;^\nCOMMIT;\n")
                .arg(count)
                .toUtf8());
        out.close();
        QProcess isql;
        QElapsedTimer timer;
        timer.start();
        // The timing spans isql-fb's whole life: start, connection, script and exit.
        isql.start(QStringLiteral("isql-fb"),
            { QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                QStringLiteral("masterkey"), QStringLiteral("-i"), script, file });
        if (!isql.waitForFinished(-1) || isql.exitCode() != 0) {
            std::fprintf(stderr, "isql-fb failed: %s\n", isql.readAllStandardError().constData());
            return -1.0;
        }
        return timer.nsecsElapsed() / 1e9;
    };
    // Subtracting the empty run removes the tool's own start-up and connection cost. For example,
    // 3.2 s full minus 0.4 s empty gives 2.8 s. The result is clamped above zero so later
    // divisions stay finite, and a failure in either run gives -1.
    const double empty = run(0);
    const double full = run(rows);
    return empty < 0 || full < 0 ? -1.0 : std::max(full - empty, 1e-9);
}

void makeFolder(const QString &folder, int count, const vimbrel::test::JpegSpec &spec)
{
    QDir().mkpath(folder);
    // The JPEG is encoded once and written under every name, so all files share the same bytes and
    // the same EXIF orientation.
    const QByteArray bytes = vimbrel::test::makeJpeg(spec);
    for (int i = 0; i < count; ++i) {
        vimbrel::test::writeFile(folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), bytes);
    }
    std::printf("made %s: %d files of %lld bytes\n", qPrintable(folder), count, static_cast<long long>(bytes.size()));
}

std::unique_ptr<TdmDark> freshCatalogue(const QString &catalogueFile)
{
    // The old file is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(catalogueFile);
    QFile::copy(QStringLiteral(VIMBREL_TEMPLATE), catalogueFile);
    QFile::setPermissions(catalogueFile, QFile::ReadOwner | QFile::WriteOwner);
    auto module = std::make_unique<TdmDark>(catalogueFile);
    ClearCatalogueState();
    return module;
}

void measure(const QString &label, const QString &folder, const QString &catalogueFile, const QString &work)
{
    TSortObject sort;
    Receiver receiver;
    int entries = 0;
    // The floor is the fastest of three listings. Only the first listing sets `entries`; the later
    // counts are thrown away.
    double floor = floorSeconds(folder, entries);
    for (int i = 0; i < 2; ++i) {
        int again = 0;
        floor = std::min(floor, floorSeconds(folder, again));
    }
    Spread firstList, firstAll, secondList, inserts, loop;
    int listed = 0;
    for (int run = 0; run < g_repeats; ++run) {
        // Each run uses its own fresh catalogue. The first read inserts every row and records when
        // the list arrived, and the second read into the same catalogue finds every row already
        // present.
        auto module = freshCatalogue(catalogueFile);
        double list = 0;
        firstAll.add(readSeconds(folder, receiver, sort, true, &list));
        firstList.add(list);
        // The listed count is taken before the second read replaces `receiver.result`.
        listed = receiver.result ? receiver.result->Files.Count() : 0;
        secondList.add(readSeconds(folder, receiver, sort));
        receiver.result.reset();
        // The catalogue is closed and made afresh, so our inserts start from the empty template
        // just as the Firebird loop does. It is closed again before isql-fb runs.
        module.reset();
        module = freshCatalogue(catalogueFile);
        // The row count is `entries` as the floor counted it, so `.` and `..` are included.
        inserts.add(ourInsertSeconds(entries));
        module.reset();
        loop.add(firebirdLoopSeconds(work, entries));
    }
    std::printf(
        "%s: %d entries, %d listed; %d runs, median (min-max)\n", qPrintable(label), entries, listed, g_repeats);
    std::printf("  %-34s %9.1f ms\n", "floor (list + stat)", floor * 1e3);
    printMs("first visit: list arrived", firstList, entries);
    printMs("first visit: every row written", firstAll, entries);
    printMs("second visit: list arrived", secondList, entries);
    printRate("our inserts (reader's units)", inserts, entries);
    printRate("Firebird's loop (EXECUTE BLOCK)", loop, entries);
    // A figure above 1 means the Firebird loop wrote faster. For example, 4 s for ours against 1 s
    // for the loop gives 4.00x.
    std::printf("  Firebird's loop faster by %.2fx\n", inserts.median() / loop.median());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A count of zero or less skips that folder entirely through the checks below.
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
    // Every made file carries this same orientation value. With auto-rotate on, the reader reads
    // it for each new file on the first visit.
    exif.orientation = 6;

    if (smallCount > 0) {
        vimbrel::test::JpegSpec small;
        small.width = 160;
        small.height = 120;
        small.exif = exif;
        const QString folder = work.path() + QStringLiteral("/small/");
        makeFolder(folder, smallCount, small);
        // Both folders reuse one catalogue path, and freshCatalogue replaces that file at the
        // start of every run.
        measure(QStringLiteral("small JPEGs"), folder, catalogueFile, work.path());
    }
    if (bigCount > 0) {
        vimbrel::test::JpegSpec big;
        big.width = 6000;
        big.height = 4000;
        big.quality = 75;
        big.exif = exif;
        const QString folder = work.path() + QStringLiteral("/big/");
        makeFolder(folder, bigCount, big);
        measure(QStringLiteral("24-megapixel JPEGs"), folder, catalogueFile, work.path());
    }
    return 0;
}
