// The 3D view's thumbnail loader on catalogued 24-megapixel JPEGs, cold (thumbnails made and stored) and warm
// (read back from THUMB), against its two floors measured in the same run: the imaging layer's thumbnail path on
// the same picture, and decoding the stored 256-pixel thumbnail.
//   build/release/bench/vimbrel_bench_cache [files, default 1000] [runs, default 3] [a JPEG to use]
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ThumbCache.h"
#include "catalogue/workers/Thumbnails.h"
#include "core/Helpers.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/Query.h"
#include "platform/imaging/Imaging.h"
#include "support/PictureBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

using vimbrel::workers::Thumbnails;

namespace {

// One picture under many names (hard links): every name is a file and a row of its own, and the decoding cost is
// the same for each; the page cache holds the one file, as it would hold a folder just browsed.
// picture: a JPEG to use; when empty, a smooth 6000 x 4000 test picture is made.
QStringList makeFiles(const QString &folder, int count, const QString &picture)
{
    const QString first = folder + QStringLiteral("IMG_00000.jpg");
    if (picture.isEmpty()) {
        vimbrel::test::JpegSpec spec;
        spec.width = 6000;
        spec.height = 4000;
        spec.quality = 90;
        vimbrel::test::writeFile(first, vimbrel::test::makeJpeg(spec));
    } else if (!QFile::copy(picture, first)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(picture));
        std::exit(1);
    }
    QStringList files { first };
    for (int i = 1; i < count; ++i) {
        const QString name = folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) != 0) {
            std::fprintf(stderr, "cannot link %s\n", qPrintable(name));
            std::exit(1);
        }
        files.append(name);
    }
    vimbrel::imaging::ImageParams params;
    vimbrel::imaging::readParams(first, params);
    std::printf("%d names of one %d x %d JPEG of %lld bytes\n", count, params.width, params.height,
        static_cast<long long>(QFile(first).size()));
    return files;
}

void catalogue(const QStringList &files)
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    vimbrel::db::Transaction unit(dmDark->zCon);
    const std::int32_t catalogId = GetCatalogID(files.first().left(files.first().lastIndexOf(QLatin1Char('/')) + 1));
    for (const QString &file : files) {
        TImageFileInfo info;
        info.FileName = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        info.TypeName = QStringLiteral("JPG");
        info.CatalogID = catalogId;
        info.FileDate = GetFileModifiedDate(file);
        AddFileRecord(&info);
    }
    unit.commit();
}

void forgetStoredThumbnails()
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    q.close();
    q.setSql(QStringLiteral("UPDATE FILES SET ISTHUMB = 0, THUMB = NULL;"));
    q.execSql();
}

// Every name through the loader as the 3D view queues it, into a cache of the default capacity: seconds until the
// last one is reported.
double loadAll(const QStringList &files)
{
    QStringList queue;
    std::recursive_mutex lock;
    Thumbnails thumbs(queue, lock, kCashSizeDefault);
    int reported = 0;
    QEventLoop loop;
    QObject::connect(&thumbs, &Thumbnails::ThumbnailLoaded, [&] {
        if (++reported == files.size()) {
            loop.quit();
        }
    });
    QObject::connect(&thumbs, &Thumbnails::ErrorOccurred,
        [](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); });
    QElapsedTimer timer;
    timer.start();
    {
        std::lock_guard guard(lock);
        queue = files;
    }
    thumbs.Wake();
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (thumbs.Cash().Count() != std::min<qsizetype>(files.size(), kCashSizeDefault)
        || thumbs.Cash().GetCashItem(0)->Bitmap.isNull()) {
        std::fprintf(stderr, "the cache does not hold every thumbnail\n");
        std::exit(1);
    }
    return seconds;
}

template <typename Step> double timeEach(int count, Step step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        step(i);
    }
    return timer.nsecsElapsed() / 1e9;
}

struct Figures {
    std::vector<double> rates;
    void add(int count, double seconds) { rates.push_back(count / seconds); }
    double median() const
    {
        std::vector<double> sorted = rates;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double spread() const
    {
        const auto [low, high] = std::minmax_element(rates.begin(), rates.end());
        return *high - *low;
    }
};

// A copy of the built template; with forcedWrites off, gfix makes its page writes asynchronous.
QString makeCatalogue(const QString &file, bool forcedWrites)
{
    QFile::copy(QStringLiteral(VIMBREL_TEMPLATE), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    if (!forcedWrites
        && QProcess::execute(QStringLiteral("gfix"), { QStringLiteral("-write"), QStringLiteral("async"), file })
            != 0) {
        std::fprintf(stderr, "gfix failed on %s\n", qPrintable(file));
        std::exit(1);
    }
    return file;
}

void printRow(const char *name, const Figures &figures)
{
    std::printf("%-52s %10.1f %10.1f\n", name, figures.median(), figures.spread());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    vimbrel::db::Connection::ensureLockFolder();

    QTemporaryDir work;
    const QString folder = work.path() + QStringLiteral("/pictures/");
    QDir().mkpath(folder);
    const QStringList files = makeFiles(folder, count, argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());

    // The floors work on 100 names (or all, when fewer), the loader on every name.
    const int sample = std::min(count, 100);
    Figures cold;
    Figures warm;
    Figures coldAsync;
    Figures thumbnailPath;
    Figures thumbnailPathAsync;
    Figures storedDecode;
    for (const bool forcedWrites : { true, false }) {
        TdmDark module(makeCatalogue(
            work.path() + (forcedWrites ? QStringLiteral("/Base.fdb") : QStringLiteral("/Async.fdb")), forcedWrites));
        ClearCatalogueState();
        catalogue(files);
        for (int run = 0; run < runs; ++run) {
            forgetStoredThumbnails();
            Figures &path = forcedWrites ? thumbnailPath : thumbnailPathAsync;
            // The floor is timed right beside each cold load, so both see the same load on the machine.
            path.add(sample, timeEach(sample, [&](int i) {
                // What bench/thumbs times as "ours": the DCT-scaled decode, a smooth scale to 256 and a JPEG.
                const QImage decoded = vimbrel::imaging::loadThumbnail(files[i], kTextureEdgeDefault);
                QByteArray jpeg;
                if (!vimbrel::imaging::encode(decoded.scaled(kTextureEdgeDefault, kTextureEdgeDefault,
                                                  Qt::KeepAspectRatio, Qt::SmoothTransformation),
                        vimbrel::imaging::Format::Jpeg, jpeg)) {
                    std::exit(1);
                }
            }));
            if (!forcedWrites) {
                coldAsync.add(count, loadAll(files));
                std::printf("run %d: cold without forced writes %.1f/s, thumbnail path %.1f/s\n", run + 1,
                    coldAsync.rates.back(), path.rates.back());
                std::fflush(stdout);
                continue;
            }
            cold.add(count, loadAll(files));
            warm.add(count, loadAll(files));
            const QByteArray stored = LoadStoredThumb(files.first().mid(folder.size()), GetCatalogID(folder)).Thumb;
            storedDecode.add(sample * 10, timeEach(sample * 10, [&](int) {
                const QImage decoded = vimbrel::imaging::load(stored, QStringLiteral("thumb.jpg"));
                if (decoded.convertToFormat(QImage::Format_BGR888).isNull()) {
                    std::exit(1);
                }
            }));
            std::printf("run %d: cold %.1f/s, warm %.1f/s, thumbnail path %.1f/s, stored decode %.1f/s\n", run + 1,
                cold.rates.back(), warm.rates.back(), path.rates.back(), storedDecode.rates.back());
            std::fflush(stdout);
        }
    }
    std::printf("\n%-52s %10s %10s\n", "thumbnails per second", "median", "spread");
    printRow("loader, cold: made and stored (forced writes)", cold);
    printRow("imaging thumbnail path (bench/thumbs' \"ours\")", thumbnailPath);
    printRow("loader, cold: made and stored (forced writes off)", coldAsync);
    printRow("imaging thumbnail path, beside the runs above", thumbnailPathAsync);
    printRow("loader, warm: read back from THUMB", warm);
    printRow("decoding the stored 256-pixel JPEG", storedDecode);
    std::printf("\ncold / thumbnail path: %.2f (forced writes), %.2f (off); warm / stored decode: %.2f\n",
        cold.median() / thumbnailPath.median(), coldAsync.median() / thumbnailPathAsync.median(),
        warm.median() / storedDecode.median());
    return 0;
}
