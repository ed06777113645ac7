// Album and timeline speed on a big catalogue made from the built template in a temporary folder:
//   build/<preset>/bench/vimbrel_bench_albums [runs, default 5]
// 100,000 files in 1,000 folders (an empty file on the disk for each), 100 albums of 1,000 files, dated over ten
// years with one month of exactly 3,000 files. The rows are written by Firebird itself in one EXECUTE BLOCK.
// Timed, each `runs` times, with the folder path cache emptied before every run:
//   album    a database request for a 1,000-file album, from start to its report taken
//   years    the timeline's first level: the root expanded in its tree (the years and their counts)
//   month    a database request for the month of 3,000 files, from start to its report taken
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/workers/ThreadDatabaseRequest.h"
#include "common/Timing.h"
#include "core/FileTypes.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/TimeLineSource.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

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
constexpr int kAlbums = 100;
constexpr int kBusyMonthFiles = 3000;

QString folderName(int folder)
{
    return QStringLiteral("f%1/").arg(folder, 4, 10, QLatin1Char('0'));
}

// The rows: file i lies in folder i / 100 and album i / 1000 + 1. The first 3,000 files are dated in June 2015;
// the others spread over the 120 months from January 2010, June 2015 left out.
void fillCatalogue(int firstFolderId)
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    q.close();
    q.setSql(QStringLiteral(
        "EXECUTE BLOCK AS\n"
        "DECLARE FIRSTFOLDER INTEGER = %5;\n"
        "DECLARE FIRSTALBUM INTEGER = 1;\n"
        "DECLARE I INTEGER = 0;\n"
        "DECLARE M INTEGER;\n"
        "DECLARE D TIMESTAMP;\n"
        "BEGIN\n"
        "  WHILE (I < %1) DO BEGIN\n"
        "    IF (I < %2) THEN D = DATEADD(MOD(I, 30) DAY TO TIMESTAMP '2015-06-01 12:00:00');\n"
        "    ELSE BEGIN\n"
        "      M = MOD(I, 120);\n"
        "      IF (M = 65) THEN M = 66;\n"
        "      D = DATEADD(MOD(I / 120, 28) DAY TO DATEADD(M MONTH TO TIMESTAMP '2010-01-01 12:00:00'));\n"
        "    END\n"
        "    INSERT INTO FILES(FILENAME, TYPENAME, CATEGORYID, CATALOGID, FILEDATE, FILESIZE, ISTHUMB)\n"
        "      VALUES('IMG_' || :I || '.JPG', 'JPG', :FIRSTALBUM + :I / %3, :FIRSTFOLDER + :I / %4, :D, 0, 0);\n"
        "    I = I + 1;\n"
        "  END\n"
        "END")
                 .arg(kFiles)
                 .arg(kBusyMonthFiles)
                 .arg(kFiles / kAlbums)
                 .arg(kFilesPerFolder)
                 .arg(firstFolderId));
    q.execSql();
    q.close();
}

int request(const TFilesQuery &query, vimbrel::bench::RequestReceiver &receiver)
{
    TThreadDatabaseRequest worker;
    worker.SQLText = query;
    worker.Target = &receiver;
    worker.Start();
    worker.WaitFor();
    QCoreApplication::sendPostedEvents(&receiver, kDatabaseRequestEvent);
    if (!receiver.result || receiver.result->Failed()) {
        std::fprintf(
            stderr, "request failed: %s\n", receiver.result ? qPrintable(receiver.result->ErrorText) : "no report");
        std::exit(1);
    }
    const int count = receiver.result->Files.Count();
    receiver.result.reset();
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    QTemporaryDir temp;
    const QString root = temp.path() + QStringLiteral("/photos/");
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
        for (int a = 0; a < kAlbums; ++a) {
            AddAlbum(QStringLiteral("Album %1").arg(a), 0);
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
    for (int i = 0; i < kFiles; ++i) {
        if (i % kFilesPerFolder == 0) {
            QDir().mkpath(root + folderName(i / kFilesPerFolder));
        }
        QFile file(root + folderName(i / kFilesPerFolder) + QStringLiteral("IMG_%1.JPG").arg(i));
        file.open(QIODevice::WriteOnly);
    }
    std::printf("catalogue of %d files in %d folders and %d albums made in %.1f s\n", kFiles, kFolders, kAlbums,
        setup.elapsed() / 1000.0);

    vimbrel::bench::RequestReceiver receiver;
    const auto coldPaths = [] { ClearCatalogueState(); };
    int items = 0;
    const Figures album = measure(runs, coldPaths, [&] { items = request(AlbumFilesQuery(50), receiver); });
    print("album", album, items);

    TBrowsingState state;
    TTimeLineSource timeline(state);
    QTreeWidget tree;
    timeline.AttachTree(&tree);
    timeline.ApplyLanguage();
    const Figures years = measure(
        runs,
        [&] {
            tree.clear();
            timeline.FillTimeLine();
        },
        [&] { tree.topLevelItem(0)->setExpanded(true); });
    print("years", years, tree.topLevelItem(0)->childCount());

    const Figures month = measure(runs, coldPaths, [&] { items = request(TimelineFilesQuery(2015, 6, 0), receiver); });
    print("month", month, items);
    return 0;
}
