// Search speed on a big catalogue made from the built template in a temporary folder:
//   build/<preset>/bench/vimbrel_bench_search [runs, default 5]
// 100,000 files in 1,000 folders (an empty file on the disk for each), one in a hundred captioned "Lighthouse at
// dusk", dated over ten years (about 830 files a month). The rows are written by Firebird itself in one EXECUTE
// BLOCK. A second tree of 10 folders of 1,000 files each, not catalogued, serves the disk search.
// Timed, each `runs` times, with the folder path cache emptied before every run:
//   name       a catalogue search of the whole tree for "IMG_1234" (11 files)
//   caption    a catalogue search of the whole tree for "lighthouse" in names and captions (1,000 files)
//   dates      a catalogue search of the whole tree for June 2015
//   month      peer: the timeline's database request for June 2015, as the timeline shows it
//   disk-new   a disk search of the 10,000 files, their rows deleted before each run (it catalogues them all)
//   disk-again a disk search of the 10,000 files with their rows in place
//   reader     peer: the folder reader over the 10 folders of the disk tree, one after the other
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/workers/ThreadDatabaseRequest.h"
#include "common/FolderReaderRun.h"
#include "common/Timing.h"
#include "core/FileTypes.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "search/SearchEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using vimbrel::bench::Figures;
using vimbrel::bench::measure;
using vimbrel::bench::print;
using vimbrel::workers::kDatabaseRequestEvent;

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;
constexpr int kFiles = kFolders * kFilesPerFolder;
constexpr int kDiskFolders = 10;
constexpr int kDiskFilesPerFolder = 1000;

QString folderName(int folder)
{
    return QStringLiteral("f%1/").arg(folder, 4, 10, QLatin1Char('0'));
}

// File i lies in folder i / 100, is dated i % 3650 days after 1 January 2010 at noon, and every hundredth file
// (i % 100 = 37) carries the caption.
void fillCatalogue(int firstFolderId)
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    q.close();
    q.setSql(QStringLiteral(
        "EXECUTE BLOCK AS\n"
        "DECLARE I INTEGER = 0;\n"
        "DECLARE C VARCHAR(100);\n"
        "BEGIN\n"
        "  WHILE (I < %1) DO BEGIN\n"
        "    C = IIF(MOD(I, 100) = 37, 'Lighthouse at dusk', 'Holiday');\n"
        "    INSERT INTO FILES(CAPTION, FILENAME, TYPENAME, CATEGORYID, CATALOGID, FILEDATE, FILESIZE, ISTHUMB)\n"
        "      VALUES(:C, 'IMG_' || :I || '.JPG', 'JPG', 0, %3 + :I / %2,\n"
        "        DATEADD(MOD(:I, 3650) DAY TO TIMESTAMP '2010-01-01 12:00:00'), 0, 0);\n"
        "    I = I + 1;\n"
        "  END\n"
        "END")
                 .arg(kFiles)
                 .arg(kFilesPerFolder)
                 .arg(firstFolderId));
    q.execSql();
    q.close();
}

int search(const TSearchRequest &request)
{
    TSearchEngine engine(request);
    engine.Run();
    return engine.SearchResults().Count();
}

TDateTime day(int y, int m, int d)
{
    return vimbrel::db::toDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    QTemporaryDir temp;
    const QString root = temp.path() + QStringLiteral("/photos/");
    const QString diskRoot = temp.path() + QStringLiteral("/new/");
    const QString catalogueFile = temp.path() + QStringLiteral("/Base.fdb");
    if (!QFile::copy(QStringLiteral(VIMBREL_TEMPLATE), catalogueFile)) {
        std::fprintf(stderr, "no template at %s\n", VIMBREL_TEMPLATE);
        return 1;
    }
    QFile::setPermissions(catalogueFile, QFile::ReadOwner | QFile::WriteOwner);
    TdmDark module(catalogueFile);
    ClearCatalogueState();
    BuildFileTypes();

    QElapsedTimer setup;
    setup.start();
    std::vector<int> folderIds;
    {
        vimbrel::db::Transaction unit(dmDark->zCon);
        for (int f = 0; f < kFolders; ++f) {
            folderIds.push_back(GetCatalogID(root + folderName(f)));
        }
        unit.commit();
    }
    for (int f = 1; f < kFolders; ++f) {
        if (folderIds[f] != folderIds[0] + f) {
            std::fprintf(stderr, "folder ids are not consecutive\n");
            return 1;
        }
    }
    fillCatalogue(folderIds[0]);
    const auto touch = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    };
    for (int i = 0; i < kFiles; ++i) {
        if (i % kFilesPerFolder == 0) {
            QDir().mkpath(root + folderName(i / kFilesPerFolder));
        }
        touch(root + folderName(i / kFilesPerFolder) + QStringLiteral("IMG_%1.JPG").arg(i));
    }
    for (int i = 0; i < kDiskFolders * kDiskFilesPerFolder; ++i) {
        if (i % kDiskFilesPerFolder == 0) {
            QDir().mkpath(diskRoot + folderName(i / kDiskFilesPerFolder));
        }
        touch(diskRoot + folderName(i / kDiskFilesPerFolder) + QStringLiteral("DSC_%1.JPG").arg(i));
    }
    std::printf("catalogue of %d files in %d folders, and %d files on disk, made in %.1f s\n", kFiles, kFolders,
        kDiskFolders * kDiskFilesPerFolder, setup.elapsed() / 1000.0);

    const auto coldPaths = [] { ClearCatalogueState(); };
    TSearchRequest tree;
    tree.Folders = { root };
    int items = 0;

    TSearchRequest byName = tree;
    byName.NameText = QStringLiteral("IMG_1234");
    print("name", measure(runs, coldPaths, [&] { items = search(byName); }), items);

    TSearchRequest byCaption = tree;
    byCaption.NameText = QStringLiteral("lighthouse");
    byCaption.SearchInCaption = true;
    print("caption", measure(runs, coldPaths, [&] { items = search(byCaption); }), items);

    TSearchRequest byDate = tree;
    byDate.Criteria.SearchComparator.SetDateCondition(TComparObj::CodeFromUntil, day(2015, 6, 1), day(2015, 7, 1));
    print("dates", measure(runs, coldPaths, [&] { items = search(byDate); }), items);

    vimbrel::bench::RequestReceiver receiver;
    print("month",
        measure(runs, coldPaths,
            [&] {
                TThreadDatabaseRequest worker;
                worker.SQLText = TimelineFilesQuery(2015, 6, 0);
                worker.Target = &receiver;
                worker.Start();
                worker.WaitFor();
                QCoreApplication::sendPostedEvents(&receiver, kDatabaseRequestEvent);
                items = receiver.result ? receiver.result->Files.Count() : -1;
                receiver.result.reset();
            }),
        items);

    TSearchRequest onDisk;
    onDisk.Folders = { diskRoot };
    onDisk.SearchInDatabase = false;
    const int diskRootId = GetCatalogID(diskRoot);
    const auto dropDiskRows = [&] {
        ClearCatalogueState();
        vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
        auto &q = dmDark->zMyQuery;
        q.close();
        q.setSql(QStringLiteral("DELETE FROM FILES WHERE CATALOGID IN (SELECT ID FROM CATALOGS WHERE PARENTID = "
                                ":ParentID);"));
        q.setInteger(QStringLiteral("ParentID"), diskRootId);
        q.execSql();
        q.close();
    };
    print("disk-new", measure(runs, dropDiskRows, [&] { items = search(onDisk); }), items);
    print("disk-again", measure(runs, coldPaths, [&] { items = search(onDisk); }), items);

    vimbrel::bench::FolderReaderReceiver reader;
    const TSortObject sort;
    print("reader",
        measure(runs, coldPaths,
            [&] {
                items = 0;
                for (int f = 0; f < kDiskFolders; ++f) {
                    vimbrel::bench::runFolderReader(diskRoot + folderName(f), reader, sort, false);
                    items += reader.result ? reader.result->Files.Count() : 0;
                    reader.result.reset();
                }
            }),
        items);
    return 0;
}
