// Thumbnail throughput: our DCT-scaled path against a full decode, vipsthumbnail and ImageMagick.
#include "platform/imaging/Imaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <functional>
#include <vector>

using namespace vimbrel;

namespace {

constexpr int kFiles = 100;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kEdge = 256;

// A busy picture (gradients, fine checks, a per-file offset) so that the entropy decoder has real work.
QImage pattern(int index)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int check = (((x + index * 7) / 8) + (y / 8)) % 2 ? 60 : 0;
            line[x] = qRgb(
                (x * 255 / kWidth + check) & 255, (y * 255 / kHeight + index * 2) & 255, ((x ^ y) & 127) + check);
        }
    }
    return image;
}

QStringList makeFiles(const QString &folder)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = QStringLiteral("%1/pic%2.jpg").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        files << path;
        imaging::ImageParams params;
        if (imaging::readParams(path, params) && params.width == kWidth && params.height == kHeight) {
            continue;
        }
        QString error;
        if (!imaging::save(path, pattern(i), {}, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
            std::exit(1);
        }
        std::fprintf(stderr, "\rmaking test pictures: %d/%d", i + 1, kFiles);
    }
    std::fprintf(stderr, "\n");
    return files;
}

QByteArray finish(const QImage &decoded)
{
    const QImage thumb = decoded.scaled(kEdge, kEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    imaging::encode(thumb, imaging::Format::Jpeg, jpeg);
    return jpeg;
}

double timeIt(const std::function<bool()> &run)
{
    QElapsedTimer timer;
    timer.start();
    if (!run()) {
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

bool runTool(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/vimbrel-thumbs-bench");
    const QStringList files = makeFiles(folder + QStringLiteral("/pictures"));
    const QString out = folder + QStringLiteral("/out");
    QDir(out).removeRecursively();
    QDir().mkpath(out);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));

    // Warm the page cache so that every contender reads from memory.
    for (const QString &file : files) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        f.readAll();
    }

    struct Row {
        const char *name;
        double seconds;
    };
    std::vector<Row> rows;
    rows.push_back({ "ours (DCT-scaled)", timeIt([&] {
                        for (const QString &file : files) {
                            if (finish(imaging::loadThumbnail(file, kEdge)).isEmpty()) {
                                return false;
                            }
                        }
                        return true;
                    }) });
    rows.push_back({ "full decode + smooth scale", timeIt([&] {
                        for (const QString &file : files) {
                            if (finish(imaging::load(file)).isEmpty()) {
                                return false;
                            }
                        }
                        return true;
                    }) });
    rows.push_back({ "vipsthumbnail --size 256", timeIt([&] {
                        QStringList arguments { QStringLiteral("--size"), QString::number(kEdge), QStringLiteral("-o"),
                            out + QStringLiteral("/%s_vips.jpg") };
                        return runTool(QStringLiteral("vipsthumbnail"), arguments + files, environment);
                    }) });
    rows.push_back(
        { "convert -thumbnail 256x256", timeIt([&] {
             for (const QString &file : files) {
                 const QString target = out + QLatin1Char('/') + QFileInfo(file).baseName() + QStringLiteral("_im.jpg");
                 if (!runTool(QStringLiteral("convert"),
                         { file, QStringLiteral("-thumbnail"), QStringLiteral("256x256"), target }, environment)) {
                     return false;
                 }
             }
             return true;
         }) });

    const double ours = rows[0].seconds;
    std::printf("%-30s %9s %10s %14s\n", "contender", "seconds", "images/s", "ours faster by");
    for (const Row &row : rows) {
        if (row.seconds < 0) {
            std::printf("%-30s %9s\n", row.name, "failed");
            continue;
        }
        std::printf("%-30s %9.2f %10.1f %13.2fx\n", row.name, row.seconds, kFiles / row.seconds, row.seconds / ours);
    }
    return 0;
}
