// Catalogue costs against the catalogue's size: catalogues of 10,000, 100,000 and 1,000,000 FILES rows (1,000 per
// folder, people tags on one picture in ten) filled by Firebird itself, then opened as the program opens them.
// At each size, in one run: opening the catalogue, the second visit of a real 1,000-file folder holding 100 tagged
// pictures, LoadFileRecord of a tagged picture, SavePeopleOnImage and a rating update (SaveFileRecord).
//   build/<preset>/bench/vimbrel_bench_scale [--repeats N] [sizes ...]
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/PeopleList.h"
#include "core/FileTypes.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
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
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

using vimbrel::db::DatabaseLockGuard;
using Receiver = vimbrel::bench::FolderReaderReceiver;

namespace {

constexpr int kFilesPerFolder = 1000;
constexpr int kPeople = 50;
constexpr int kCallsPerSample = 20;

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spreadOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return { samples[samples.size() / 2], samples.front(), samples.back() };
}

// Milliseconds per call of `work`, one sample per repeat.
Spread measure(int repeats, int calls, const std::function<void(int)> &work)
{
    std::vector<double> samples;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i) {
            work(r * calls + i);
        }
        samples.push_back(timer.nsecsElapsed() / 1e6 / calls);
    }
    return spreadOf(samples);
}

void exec(const QString &sql, const std::map<QString, qint64> &values = {})
{
    DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    q.close();
    q.setSql(sql);
    for (const auto &[name, value] : values) {
        q.setInteger(name, value);
    }
    q.execSql();
    q.close();
}

void setForcedWrites(const QString &path, bool forced)
{
    vimbrel::db::Connection connection;
    connection.setDatabase(path);
    connection.setForcedWrites(forced);
    connection.connect();
    connection.disconnect();
}

void readFolder(const QString &folder, Receiver &receiver)
{
    vimbrel::bench::runFolderReader(folder, receiver, TSortObject(), false);
    if (!receiver.result || receiver.result->Failed()) {
        std::exit(1);
    }
}

// The catalogue of `rows` FILES rows: folders of kFilesPerFolder made-up files under /bench/, then the real folder
// read once by the folder reader (its first visit), then one tag on every tenth picture. Written with the file's
// forced writes off, which are switched back on at the end.
void build(const QString &path, int rows, const QString &pictures)
{
    QFile::remove(path);
    QFile::copy(QStringLiteral(VIMBREL_TEMPLATE), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    setForcedWrites(path, false);
    {
        TdmDark module(path);
        ClearCatalogueState();
        const qint64 parent = GetCatalogID(QStringLiteral("/bench/"));
        const qint64 folders = rows / kFilesPerFolder - 1;
        {
            vimbrel::db::Transaction unit(dmDark->zCon);
            // Recursive sets stay within the engine's depth of 1,024: folders and files are each at most 1,000.
            if (folders > 0) {
                exec(QStringLiteral("INSERT INTO CATALOGS (NAME, PARENTID) WITH RECURSIVE R (N) AS (SELECT 1 FROM "
                                    "RDB$DATABASE UNION ALL SELECT N + 1 FROM R WHERE N < :Folders) "
                                    "SELECT 'f' || N, :Parent FROM R"),
                    { { QStringLiteral("Folders"), folders }, { QStringLiteral("Parent"), parent } });
                exec(QStringLiteral(
                         "INSERT INTO FILES (CAPTION, FILENAME, TYPENAME, CATEGORYID, CATALOGID, RATING, ANGLE, "
                         "VFLIPED, HFLIPED, WIDTH, HEIGHT, FILEDATE, FILESIZE, ISTHUMB) WITH RECURSIVE R (N) AS "
                         "(SELECT 0 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM R WHERE N < :Last) "
                         "SELECT '', 'IMG_' || LPAD(R.N, 5, '0') || '.jpg', 'JPG', 0, C.ID, MOD(R.N, 6), 0, 0, 0, "
                         "6000, 4000, DATEADD(R.N SECOND TO TIMESTAMP '2024-05-01 10:00:00'), 8000000 + R.N, 0 "
                         "FROM CATALOGS C CROSS JOIN R WHERE C.PARENTID = :Parent"),
                    { { QStringLiteral("Last"), kFilesPerFolder - 1 }, { QStringLiteral("Parent"), parent } });
            }
            exec(QStringLiteral("INSERT INTO PEOPLE (FIRSTNAME, LASTNAME) WITH RECURSIVE R (N) AS (SELECT 1 FROM "
                                "RDB$DATABASE UNION ALL SELECT N + 1 FROM R WHERE N < :People) "
                                "SELECT 'Person' || N, 'Bench' FROM R"),
                { { QStringLiteral("People"), kPeople } });
            unit.commit();
        }
        Receiver receiver;
        readFolder(pictures, receiver);
        if (!receiver.result || receiver.result->Files.Count() < kFilesPerFolder) {
            std::fprintf(stderr, "the first visit listed too few files\n");
            std::exit(1);
        }
        // Every tenth picture of the catalogue, the real folder's included (its ids are consecutive: 100 of them).
        exec(QStringLiteral("INSERT INTO PEOPLE_ON_IMAGE (FILE_ID, PEOPLE_ID, TOP_VAL, LEFT_VAL, BOTTOM_VAL, "
                            "RIGHT_VAL) SELECT F.ID, (SELECT MIN(ID) FROM PEOPLE) + MOD(F.ID / 10, :People), 10, 20, "
                            "110, 120 FROM FILES F WHERE MOD(F.ID, 10) = 0"),
            { { QStringLiteral("People"), kPeople } });
        ClearCatalogueState();
    }
    setForcedWrites(path, true);
    // The fill's pages still being written back would slow the measured commits of the biggest catalogue most.
    QFile written(path);
    if (written.open(QIODevice::ReadOnly)) {
        ::fsync(written.handle());
    }
}

struct Row {
    int rows = 0;
    qint64 tags = 0;
    Spread open, visit, load, saveTags, rating;
    // Page fetches per call of the visit, LoadFileRecord, SavePeopleOnImage and the rating update.
    double fetches[4] = {};
};

// Page fetches of the catalogue's connection so far: pages the engine read from its cache or the disk, the work of
// the statements, which the machine's load does not change. Read in a transaction of its own, so that the
// monitoring snapshot is new.
qint64 pageFetches()
{
    vimbrel::db::Transaction unit(dmDark->zCon);
    auto &q = dmDark->zMyQuery;
    q.close();
    q.setSql(QStringLiteral("SELECT S.MON$PAGE_FETCHES FROM MON$ATTACHMENTS A JOIN MON$IO_STATS S ON S.MON$STAT_ID = "
                            "A.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    q.open();
    const qint64 fetches = q.field(0).asInt64();
    q.close();
    unit.commit();
    return fetches;
}

double fetchesPerCall(int calls, const std::function<void(int)> &work)
{
    const qint64 first = pageFetches();
    const qint64 reading = pageFetches() - first;
    const qint64 start = pageFetches();
    for (int i = 0; i < calls; ++i) {
        work(i);
    }
    return static_cast<double>(pageFetches() - start - reading) / calls;
}

std::vector<std::pair<QString, QString>> g_plans;

Row run(const QString &path, int rows, const QString &pictures, int repeats, bool keepPlans)
{
    Row row;
    row.rows = rows;
    std::unique_ptr<TdmDark> module;
    // Opening as the program does at start: connect, upgrade check, statistics check, the people list.
    row.open = measure(repeats, 1, [&](int) {
        module.reset();
        ClearCatalogueState();
        module = std::make_unique<TdmDark>(path);
        LoadPeopleList();
    });
    {
        DatabaseLockGuard lock(DatabaseLock);
        auto &q = dmDark->zMyQuery;
        q.close();
        q.setSql(QStringLiteral("SELECT COUNT(*), (SELECT COUNT(*) FROM PEOPLE_ON_IMAGE) FROM FILES"));
        q.open();
        row.rows = q.field(0).asInteger();
        row.tags = q.field(1).asInt64();
        q.close();
    }
    if (keepPlans) {
        module->zCon.setPlanObserver([](const QString &statement, const QString &plan) {
            if (std::find(g_plans.begin(), g_plans.end(), std::make_pair(statement, plan)) == g_plans.end()) {
                g_plans.emplace_back(statement, plan);
            }
        });
    }
    Receiver receiver;
    readFolder(pictures, receiver); // warms the caches as an earlier visit would
    const std::function<void(int)> visit = [&](int) { readFolder(pictures, receiver); };
    row.visit = measure(repeats, 1, visit);
    row.fetches[0] = fetchesPerCall(1, visit);

    std::vector<TImageFileInfo *> tagged;
    for (int i = 0; i < receiver.result->Files.Count(); ++i) {
        TImageFileInfo *record = receiver.result->Files.Objects(i);
        if (!record->People.empty()) {
            tagged.push_back(record);
        }
    }
    if (tagged.size() != 100) {
        std::fprintf(stderr, "expected 100 tagged pictures in the folder, found %zu\n", tagged.size());
        std::exit(1);
    }
    const auto taggedAt = [&tagged](int i) { return tagged[static_cast<std::size_t>(i) % tagged.size()]; };
    const std::function<void(int)> load = [&](int i) {
        TImageFileInfo info;
        info.FileName = taggedAt(i)->FileName;
        info.CatalogID = taggedAt(i)->CatalogID;
        if (!LoadFileRecord(&info) || info.People.empty()) {
            std::fprintf(stderr, "LoadFileRecord lost a tagged picture\n");
            std::exit(1);
        }
    };
    const std::function<void(int)> saveTags = [&](int i) { SavePeopleOnImage(taggedAt(i)); };
    const std::function<void(int)> rating = [&](int i) {
        TImageFileInfo *record = taggedAt(i);
        record->SetRating((record->Rating + 1) % 6);
        SaveFileRecord(record);
    };
    row.load = measure(repeats, 5 * kCallsPerSample, load);
    row.saveTags = measure(repeats, kCallsPerSample, saveTags);
    row.rating = measure(repeats, kCallsPerSample, rating);
    row.fetches[1] = fetchesPerCall(5 * kCallsPerSample, load);
    row.fetches[2] = fetchesPerCall(kCallsPerSample, saveTags);
    row.fetches[3] = fetchesPerCall(kCallsPerSample, rating);
    module->zCon.setPlanObserver({});
    receiver.result.reset();
    module.reset();
    ClearCatalogueState();
    return row;
}

QString cell(const Spread &s, const Spread &base)
{
    return QStringLiteral("%1 ms (%2–%3) %4x")
        .arg(s.median, 0, 'f', s.median < 10 ? 2 : 1)
        .arg(s.low, 0, 'f', s.low < 10 ? 2 : 1)
        .arg(s.high, 0, 'f', s.high < 10 ? 2 : 1)
        .arg(base.median > 0 ? s.median / base.median : 0, 0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int repeats = 7;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--repeats" && i + 1 < argc) {
            repeats = std::max(3, std::atoi(argv[++i]));
        } else {
            sizes.push_back(std::max(kFilesPerFolder, std::atoi(argv[i])));
        }
    }
    if (sizes.empty()) {
        sizes = { 10'000, 100'000, 1'000'000 };
    }
    vimbrel::db::Connection::ensureLockFolder();
    BuildFileTypes();

    QTemporaryDir work;
    const QString pictures = work.path() + QStringLiteral("/pictures/");
    QDir().mkpath(pictures);
    vimbrel::test::JpegSpec spec;
    spec.width = 64;
    spec.height = 48;
    const QByteArray bytes = vimbrel::test::makeJpeg(spec);
    for (int i = 0; i < kFilesPerFolder; ++i) {
        vimbrel::test::writeFile(pictures + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')), bytes);
    }

    std::vector<Row> rows;
    for (const int size : sizes) {
        const QString path = work.path() + QStringLiteral("/Base-%1.fdb").arg(size);
        QElapsedTimer timer;
        timer.start();
        build(path, size, pictures);
        std::printf("built %d rows in %.1f s\n", size, timer.nsecsElapsed() / 1e9);
        std::fflush(stdout);
        rows.push_back(run(path, size, pictures, repeats, size == sizes.back()));
        QFile::remove(path);
    }

    std::printf("\nmedian of %d samples (min-max), and the ratio of the median to the first size's\n\n", repeats);
    std::printf("| FILES rows | tags | open catalogue | second visit, 1,000 files | LoadFileRecord | "
                "SavePeopleOnImage | rating update |\n|---|---|---|---|---|---|---|\n");
    for (const Row &row : rows) {
        const Row &base = rows.front();
        std::printf("| %d | %lld | %s | %s | %s | %s | %s |\n", row.rows, static_cast<long long>(row.tags),
            qPrintable(cell(row.open, base.open)), qPrintable(cell(row.visit, base.visit)),
            qPrintable(cell(row.load, base.load)), qPrintable(cell(row.saveTags, base.saveTags)),
            qPrintable(cell(row.rating, base.rating)));
    }
    std::printf("\npage fetches per call\n\n| FILES rows | second visit | LoadFileRecord | SavePeopleOnImage | rating "
                "update |\n|---|---|---|---|---|\n");
    for (const Row &row : rows) {
        std::printf("| %d | %.0f | %.1f | %.1f | %.1f |\n", row.rows, row.fetches[0], row.fetches[1], row.fetches[2],
            row.fetches[3]);
    }
    std::printf("\nplans at %d rows:\n", sizes.back());
    for (const auto &[statement, plan] : g_plans) {
        if (!plan.isEmpty() && !statement.contains(QStringLiteral("RDB$"))
            && !statement.contains(QStringLiteral("MON$"))) {
            std::printf("%s\n  %s\n", qPrintable(statement), qPrintable(QString(plan).replace('\n', "\n  ")));
        }
    }
    return 0;
}
