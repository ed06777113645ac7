// The 3D view's thumbnail loader on catalogued 24-megapixel JPEGs, cold (thumbnails made and stored) and warm
// (read back from THUMB), against its two floors measured in the same run: the imaging layer's thumbnail path on
// the same picture, and decoding the stored 256-pixel thumbnail.
//   build/release/bench/vimbrel_bench_cache [files, default 1000] [runs, default 3]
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
QStringList makeFiles(const QString &folder, int count)
{
    vimbrel::test::JpegSpec spec;
    spec.width = 6000;
    spec.height = 4000;
    spec.quality = 90;
    const QString first = folder + QStringLiteral("IMG_00000.jpg");
    vimbrel::test::writeFile(first, vimbrel::test::makeJpeg(spec));
    QStringList files { first };
    for (int i = 1; i < count; ++i) {
        const QString name = folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) != 0) {
            std::fprintf(stderr, "cannot link %s\n", qPrintable(name));
            std::exit(1);
        }
        files.append(name);
    }
    std::printf("%d names of one %d x %d JPEG of %lld bytes\n", count, spec.width, spec.height,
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

// Every name through the loader as the 3D view queues it: seconds until the last one is reported.
double loadAll(const QStringList &files)
{
    QStringList queue;
    std::recursive_mutex lock;
    Thumbnails thumbs(queue, lock, int(files.size()) + 1);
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
    if (thumbs.Cash().Count() != files.size() || thumbs.Cash().GetCashItem(0)->Bitmap.isNull()) {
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
    const QStringList files = makeFiles(folder, count);
    const QString catalogueFile = work.path() + QStringLiteral("/Base.fdb");
    QFile::copy(QStringLiteral(VIMBREL_TEMPLATE), catalogueFile);
    QFile::setPermissions(catalogueFile, QFile::ReadOwner | QFile::WriteOwner);
    TdmDark module(catalogueFile);
    catalogue(files);

    // The floors work on 100 names (or all, when fewer), the loader on every name.
    const int sample = std::min(count, 100);
    Figures cold;
    Figures warm;
    Figures thumbnailPath;
    Figures storedDecode;
    for (int run = 0; run < runs; ++run) {
        forgetStoredThumbnails();
        cold.add(count, loadAll(files));
        warm.add(count, loadAll(files));
        thumbnailPath.add(sample, timeEach(sample, [&](int i) {
            // What bench/thumbs times as "ours": the DCT-scaled decode, a smooth scale to 256 and a JPEG.
            const QImage decoded = vimbrel::imaging::loadThumbnail(files[i], kTextureEdgeDefault);
            QByteArray jpeg;
            if (!vimbrel::imaging::encode(decoded.scaled(kTextureEdgeDefault, kTextureEdgeDefault, Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation),
                    vimbrel::imaging::Format::Jpeg, jpeg)) {
                std::exit(1);
            }
        }));
        const QByteArray stored = LoadStoredThumb(files.first().mid(folder.size()), GetCatalogID(folder)).Thumb;
        storedDecode.add(sample * 10, timeEach(sample * 10, [&](int) {
            const QImage decoded = vimbrel::imaging::load(stored, QStringLiteral("thumb.jpg"));
            if (decoded.convertToFormat(QImage::Format_BGR888).isNull()) {
                std::exit(1);
            }
        }));
        std::printf("run %d: cold %.1f/s, warm %.1f/s, thumbnail path %.1f/s, stored decode %.1f/s\n", run + 1,
            cold.rates.back(), warm.rates.back(), thumbnailPath.rates.back(), storedDecode.rates.back());
        std::fflush(stdout);
    }
    std::printf("\n%-44s %12s %12s\n", "thumbnails per second", "median", "spread");
    std::printf("%-44s %12.1f %12.1f\n", "loader, cold (made and stored)", cold.median(), cold.spread());
    std::printf("%-44s %12.1f %12.1f\n", "imaging thumbnail path (bench/thumbs' ours)", thumbnailPath.median(),
        thumbnailPath.spread());
    std::printf("%-44s %12.1f %12.1f\n", "loader, warm (read back from THUMB)", warm.median(), warm.spread());
    std::printf(
        "%-44s %12.1f %12.1f\n", "decoding the stored 256-pixel JPEG", storedDecode.median(), storedDecode.spread());
    std::printf("\ncold / thumbnail path %.2f, warm / stored decode %.2f\n", cold.median() / thumbnailPath.median(),
        warm.median() / storedDecode.median());
    return 0;
}
