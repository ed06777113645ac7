// Writes the starting corpus of one fuzz target: fuzz_seeds <target> <folder>. Fails (exit 1) naming the seed that
// could not be made, so a fuzzer never starts from nothing unnoticed.
#include "platform/imaging/Imaging.h"
#include "support/PictureBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace vimbrel;
using Seed = std::function<bool(const QString &path)>;

Seed saved(const QImage &image)
{
    // The image is captured by value, so the seed stays usable after seeds() has returned.
    return [image](const QString &path) { return imaging::save(path, image); };
}

Seed jpeg(const test::JpegSpec &spec)
{
    // The spec is captured by value, for the same reason as in saved().
    return [spec](const QString &path) { return test::writeJpeg(path, spec); };
}

QImage withAlpha(int width, int height)
{
    QImage image = test::testPattern(width, height).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Keeps the colour and sets the alpha to x * 255 / width, so it grows from left to
            // right. For a width of 20, x = 0 gives 0 and x = 19 gives 242; it never reaches 255.
            image.setPixel(x, y, (image.pixel(x, y) & 0x00ffffffu) | (uint(x * 255 / width) << 24));
        }
    }
    return image;
}

QImage faxPage()
{
    // The page is white, with dots in rows 6 to 17. Each row's dots are three pixels apart,
    // starting at 100 + y (106 in row 6) and shifting one pixel right per row, ending before x =
    // 400.
    QImage page(1728, 24, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 6; y < 18; ++y) {
        for (int x = 100 + y; x < 400; x += 3) {
            page.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return page;
}

// Maps each fuzz target name to its seeds, each a file name with the function that writes it. The
// map is built anew on each call.
std::map<QString, std::vector<std::pair<QString, Seed>>> seeds()
{
    const QImage pattern = test::testPattern(31, 17);
    const QImage quarters = test::quarters(16);
    test::JpegSpec progressive = test::jpegSpec(33, 17);
    progressive.progressive = true;
    test::JpegSpec grey = test::jpegSpec(16, 16);
    grey.grey = true;
    test::ExifSpec exif;
    // The EXIF block gives the metadata target a JPEG with orientation, camera, artist and both
    // dates filled.
    exif.orientation = 6;
    exif.make = "Kestrel";
    exif.model = "K-1";
    exif.artist = "Ann";
    exif.dateTime = "2008:05:17 14:30:05";
    exif.dateTimeOriginal = "2008:05:17 14:30:05";
    test::JpegSpec tagged = test::jpegSpec(16, 8);
    tagged.exif = exif;
    // Writes a fax TIFF beside the path under an added ".tif" and keeps the strip bytes it hands
    // back. It then removes that TIFF and writes only the strip under the seed's own name. The &&
    // chain stops at the first failing step and gives false.
    const auto fax = [](const QString &path) {
        QByteArray strip;
        return !test::writeFaxTiff(path + ".tif", faxPage(), &strip).isEmpty() && QFile::remove(path + ".tif")
            && test::writeFile(path, strip);
    };
    // Keeps the whole TIFF; the strip it hands back is not used.
    const auto faxTiff = [](const QString &path) {
        QByteArray strip;
        return !test::writeFaxTiff(path, faxPage(), &strip).isEmpty();
    };
    return {
        { "bmp",
            { { "s1.bmp", [pattern](const QString &p) { return test::writeBmp(p, pattern); } },
                { "s2.bmp", saved(quarters) } } },
        { "jpeg",
            { { "s1.jpg", jpeg(test::jpegSpec(40, 30, 6)) }, { "s2.jpg", jpeg(progressive) },
                { "s3.jpg", jpeg(grey) } } },
        { "png",
            { { "s1.png", [pattern](const QString &p) { return test::writePng(p, pattern); } },
                { "s2.png", saved(withAlpha(20, 20)) }, { "s3.png", saved(quarters) } } },
        { "gif", { { "s1.gif", saved(quarters) }, { "s2.gif", saved(pattern) } } },
        { "tiff",
            { { "s1.tif", [pattern](const QString &p) { return test::writeTiff(p, pattern); } },
                { "s2.tif", saved(withAlpha(16, 16)) }, { "s3.tif", faxTiff } } },
        { "fax", { { "s1.g3n", fax } } },
        { "tga", { { "s1.tga", saved(pattern) }, { "s2.tga", saved(withAlpha(16, 16)) } } },
        { "pcx", { { "s1.pcx", saved(pattern) }, { "s2.pcx", saved(quarters) } } },
        { "pnm",
            { { "s1.ppm", saved(pattern) }, { "s2.pgm", saved(pattern.convertToFormat(QImage::Format_Grayscale8)) },
                { "s3.pbm", saved(quarters) } } },
        { "jp2", { { "s1.jp2", saved(test::testPattern(40, 30)) }, { "s2.j2k", saved(quarters) } } },
        { "raw", { { "s1.nef", [](const QString &p) { return test::writeLinearDng(p, 32, 24); } } } },
        { "metadata",
            { { "s1.jpg", jpeg(tagged) },
                { "s2.tif", [pattern](const QString &p) { return test::writeTiff(p, pattern); } } } },
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // A wrong number of arguments exits with 2; every failure further on exits with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <target> <folder>\n", argv[0]);
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const auto all = seeds();
    const auto found = all.find(target);
    if (found == all.end()) {
        std::fprintf(stderr, "no seeds for the target %s\n", argv[1]);
        return 1;
    }
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make the folder %s\n", argv[2]);
        return 1;
    }
    // Seeds are written in the order listed, and the first one that fails stops the run.
    for (const auto &[name, make] : found->second) {
        const QString path = folder + QLatin1Char('/') + name;
        // A maker that reports success but leaves an empty or missing file also fails, since a
        // missing file has size 0.
        if (!make(path) || QFileInfo(path).size() == 0) {
            std::fprintf(stderr, "cannot make the seed %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
