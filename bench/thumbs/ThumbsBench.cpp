// Thumbnail throughput, each contender on one core: JPEG (our DCT-scaled path against a full decode, vipsthumbnail
// and ImageMagick) and PNG (our row-by-row reduction against libpng's plain decode and vipsthumbnail). Each
// contender runs three times in turn; the median and the spread are printed.
#include "platform/imaging/Imaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

#include <png.h>

using namespace vimbrel;

namespace {

constexpr int kFiles = 100;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPngFiles = 40;
constexpr int kPngWidth = 3000;
constexpr int kPngHeight = 2000;
// Every in-process thumbnail is fitted inside a kEdge by kEdge square, and vipsthumbnail gets the
// same value through --size; the ImageMagick contender writes 256x256 as a literal instead.
constexpr int kEdge = 256;
// With three runs, the sorted times give the minimum, the median at index 1, and the maximum.
constexpr int kRuns = 3;

// A busy picture (gradients, fine checks, a per-file offset) so that the entropy decoder has real work.
QImage pattern(int index, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The per-file offset moves the 8-pixel checkerboard 7 pixels to the right for each
            // index, so no two files share a pattern. For example, with index 0 the point x = 8, y
            // = 0 lies in cell (1 + 0), which is odd, so it gets 60.
            const int check = (((x + index * 7) / 8) + (y / 8)) % 2 ? 60 : 0;
            // Red and green are masked with & 255, so they wrap instead of overflowing. Blue tops
            // out at 127 + 60 = 187, so it needs no mask.
            line[x]
                = qRgb((x * 255 / width + check) & 255, (y * 255 / height + index * 2) & 255, ((x ^ y) & 127) + check);
        }
    }
    return image;
}

// Returns every path in order, whether the file was just written or reused from an earlier run
// into the same folder.
QStringList makeFiles(const QString &folder, const char *extension, int count, int width, int height)
{
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Zero-padding to three digits gives names like pic007. This keeps each baseName distinct
        // for the output names the external tools write into out.
        const QString path = QStringLiteral("%1/pic%2.%3").arg(folder).arg(i, 3, 10, QLatin1Char('0')).arg(extension);
        files << path;
        imaging::ImageParams params;
        // A file already on disk with the wanted size is kept as it is, so repeated runs skip the
        // slow encode.
        if (imaging::readParams(path, params) && params.width == width && params.height == height) {
            continue;
        }
        QString error;
        // Any write failure ends the whole program with status 1.
        if (!imaging::save(path, pattern(i, width, height), {}, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
            std::exit(1);
        }
        // The \r rewrites one progress line. It only advances for files actually written, so a run
        // that reuses every file prints just the final newline.
        std::fprintf(stderr, "\rmaking test pictures: %d/%d", i + 1, count);
    }
    std::fprintf(stderr, "\n");
    return files;
}

// libpng's own decode of every row, without any transform: the floor of reading a PNG.
bool plainPngDecode(const QString &path)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row;
    // libpng reports errors by longjmp back to this point. The code then frees both structs,
    // closes the file and reports failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // No transforms were requested, so the row size is the stored pixel layout.
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (png_uint_32 y = 0; y < height; ++y) {
        // Every row goes into the same buffer and is thrown away; only the decoding cost is
        // measured.
        png_read_row(png, row.data(), nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// Both in-process contenders share this scale and JPEG encode, so they differ only in how they
// decode. A 6000 x 4000 picture comes out 256 wide and about 170 high. An empty result counts as a
// failure for the caller.
QByteArray finish(const QImage &decoded)
{
    const QImage thumb = decoded.scaled(kEdge, kEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    imaging::encode(thumb, imaging::Format::Jpeg, jpeg);
    return jpeg;
}

// Gives seconds, or -1 when the run reports failure. The negative value sorts to the front, where
// compare looks for it.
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
    // The tool's stderr goes straight to ours. Its stdout is captured and never read. A crash or a
    // nonzero exit code counts as failure.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    // waitForFinished(-1) has no time limit, so a hung tool stalls the benchmark.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    return true;
}

struct Contender {
    const char *name;
    std::function<bool()> run;
};

// Runs every contender kRuns times in turn and prints seconds (median, min-max) and pictures per second.
void compare(const char *title, int count, const std::vector<Contender> &contenders)
{
    // Each round runs every contender once before the next round starts, so slow drifts in machine
    // load fall on all contenders alike.
    std::vector<std::vector<double>> seconds(contenders.size());
    for (int run = 0; run < kRuns; ++run) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            seconds[i].push_back(timeIt(contenders[i].run));
        }
    }
    std::printf("%s, %d runs each\n", title, kRuns);
    std::printf("%-30s %9s %17s %10s %17s\n", "contender", "median s", "min-max s", "images/s", "images/s min-max");
    for (size_t i = 0; i < contenders.size(); ++i) {
        std::vector<double> &times = seconds[i];
        std::sort(times.begin(), times.end());
        // After sorting, a single failed run puts -1 first, and the whole contender is reported as
        // failed.
        if (times.front() < 0) {
            std::printf("%-30s %9s\n", contenders[i].name, "failed");
            continue;
        }
        const double median = times[times.size() / 2];
        // The fastest time gives the highest rate and the slowest time the lowest. For example,
        // 100 files with a median of 2.0 s print 50.0 images/s.
        std::printf("%-30s %9.2f %8.2f-%-8.2f %10.1f %8.1f-%-8.1f\n", contenders[i].name, median, times.front(),
            times.back(), count / median, count / times.back(), count / times.front());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Usage: [folder] [all|jpeg|png]. The pictures stay in the folder between runs, while out is
    // emptied at every start.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/vimbrel-thumbs-bench");
    const QString which = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("all");
    const QString out = folder + QStringLiteral("/out");
    QDir(out).removeRecursively();
    QDir().mkpath(out);

    // These limits reach only the child processes that runTool starts. The in-process decoders
    // never see them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));

    // Warm the page cache so that every contender reads from memory.
    const auto warm = [](const QStringList &files) {
        for (const QString &file : files) {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            f.readAll();
        }
    };
    // Each factory returns a closure that owns its own copy of the list, so compare can call it
    // any number of times. The closure stops at the first empty thumbnail.
    const auto ours = [](const QStringList &files) {
        return [files] {
            for (const QString &file : files) {
                if (finish(imaging::loadThumbnail(file, kEdge)).isEmpty()) {
                    return false;
                }
            }
            return true;
        };
    };
    const auto fullDecode = [](const QStringList &files) {
        return [files] {
            for (const QString &file : files) {
                if (finish(imaging::load(file)).isEmpty()) {
                    return false;
                }
            }
            return true;
        };
    };
    const auto vips = [&](const QStringList &files) {
        // A single vipsthumbnail process handles all the files, and %s in the -o pattern is
        // replaced by each input's base name. environment and out are captured by reference and
        // live in main.
        return [&, files] {
            QStringList arguments { QStringLiteral("--size"), QString::number(kEdge), QStringLiteral("-o"),
                out + QStringLiteral("/%s_vips.jpg") };
            return runTool(QStringLiteral("vipsthumbnail"), arguments + files, environment);
        };
    };

    // Any value other than all, jpeg or png runs no comparison and still exits with 0.
    if (which == QLatin1String("all") || which == QLatin1String("jpeg")) {
        const QStringList files = makeFiles(folder + QStringLiteral("/pictures"), "jpg", kFiles, kWidth, kHeight);
        warm(files);
        compare("JPEG, 100 files of 6000 x 4000", kFiles,
            { { "ours (DCT-scaled)", ours(files) }, { "full decode + smooth scale", fullDecode(files) },
                { "vipsthumbnail --size 256", vips(files) },
                { "convert -thumbnail 256x256", [&] {
                     // ImageMagick starts one process per file, so its time includes a process
                     // start-up for each picture.
                     for (const QString &file : files) {
                         const QString target
                             = out + QLatin1Char('/') + QFileInfo(file).baseName() + QStringLiteral("_im.jpg");
                         if (!runTool(QStringLiteral("convert"),
                                 { file, QStringLiteral("-thumbnail"), QStringLiteral("256x256"), target },
                                 environment)) {
                             return false;
                         }
                     }
                     return true;
                 } } });
    }
    if (which == QLatin1String("all") || which == QLatin1String("png")) {
        const QStringList files = makeFiles(folder + QStringLiteral("/png"), "png", kPngFiles, kPngWidth, kPngHeight);
        warm(files);
        compare("PNG, 40 files of 3000 x 2000", kPngFiles,
            { { "ours (reduced row by row)", ours(files) }, { "full decode + smooth scale", fullDecode(files) },
                { "libpng plain decode",
                    [&] {
                        for (const QString &file : files) {
                            if (!plainPngDecode(file)) {
                                return false;
                            }
                        }
                        return true;
                    } },
                { "vipsthumbnail --size 256", vips(files) } });
    }
    return 0;
}
