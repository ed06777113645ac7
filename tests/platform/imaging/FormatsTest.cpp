/*
 * Exercises the imaging module's save, load, readParams, encode and loadThumbnail calls across its
 * format families, using files written by the module itself, built byte by byte, or produced by
 * support helpers. Round-trip tests compare what load returns with an expected picture derived
 * from the written one by a per-case function, within a mean channel tolerance. Other tests cover
 * damaged and noise input, which must give a null image and a non-empty error; saves that fail
 * without touching the existing file; concurrent decoding; and a JPEG 2000 header refused for its
 * tile count. Each test works in its own temporary folder.
 */
#include "platform/imaging/Imaging.h"
#include "platform/imaging/Metadata.h"
#include "support/PictureBuilder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>
#include <vector>

using namespace vimbrel;
using imaging::Format;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file yields an empty array, so a comparison with earlier contents simply
    // fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Four flat colours: survives palette formats exactly.
QImage fourColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Quadrants: red top left, green top right, white bottom left, blue bottom right; with
            // a width of 37 the right half starts at x = 18.
            const bool right = x >= width / 2, low = y >= height / 2;
            image.setPixel(x, y,
                right ? (low ? qRgb(0, 0, 255) : qRgb(0, 255, 0)) : (low ? qRgb(255, 255, 255) : qRgb(255, 0, 0)));
        }
    }
    return image;
}

// Expected result for PGM, which keeps only intensity: each pixel becomes its qGray value in all
// three channels.
QImage greyOf(const QImage &image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const int g = qGray(out.pixel(x, y));
            out.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return out;
}

// One row of the round-trip table: the file name picks the writer by extension, and format is what
// readParams must then report.
struct RoundTrip {
    const char *file;
    Format format;
    QImage (*expected)(const QImage &); // what the reader gives back for the written picture
    double tolerance; // mean channel difference; 0 for exact
};

// Expected-picture function for formats that keep colour losslessly.
QImage same(const QImage &image)
{
    return image;
}

// Expected result for PBM, thresholded at qGray 128: for the four colours only white stays white,
// since pure green gives qGray 127 and turns black.
QImage blackWhite(const QImage &image)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            out.setPixel(x, y, qGray(out.pixel(x, y)) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return out;
}

} // namespace

TEST(ImagingFormats, EveryWriterRoundTripsThroughItsReader)
{
    const QString folder = test::makeTempFolder();
    const QImage pattern = test::testPattern(70, 45);
    // The .vst and .j2k names check that a second extension reaches the same format; JPEG may
    // differ by a mean of 6, and PGM is compared with its grey version within 1.
    const RoundTrip cases[] = {
        { "a.bmp", Format::Bmp, same, 0 },
        { "a.png", Format::Png, same, 0 },
        { "a.jpg", Format::Jpeg, same, 6 },
        { "a.tif", Format::Tiff, same, 0 },
        { "a.tga", Format::Tga, same, 0 },
        { "a.vst", Format::Tga, same, 0 },
        { "a.pcx", Format::Pcx, same, 0 },
        { "a.ppm", Format::Pnm, same, 0 },
        { "a.pgm", Format::Pnm, greyOf, 1 },
        { "a.jp2", Format::Jpeg2000, same, 0 },
        { "a.j2k", Format::Jpeg2000, same, 0 },
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder + "/" + c.file;
        QString error;
        ASSERT_TRUE(imaging::save(path, pattern, {}, &error)) << error.toStdString();
        imaging::ImageParams params;
        ASSERT_TRUE(imaging::readParams(path, params, &error)) << error.toStdString();
        EXPECT_EQ(params.format, c.format);
        EXPECT_EQ(QSize(params.width, params.height), pattern.size());
        const QImage image = imaging::load(path, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        // The expected picture is derived from pattern on each pass, so the function pointer
        // decides what counts as correct for that format.
        EXPECT_LE(test::meanChannelDifference(image, c.expected(pattern)), c.tolerance);
    }
    // Palette and bitmap formats: exact for pictures they can hold.
    const QImage flat = fourColours(37, 21);
    for (const char *file : { "flat.gif", "flat.pbm" }) {
        SCOPED_TRACE(file);
        const QString path = folder + "/" + file;
        ASSERT_TRUE(imaging::save(path, flat));
        const QImage image = imaging::load(path);
        // PBM is compared with the thresholded picture, GIF with the original, both exactly.
        EXPECT_EQ(image, QByteArray(file).endsWith("pbm") ? blackWhite(flat) : flat);
    }
}

TEST(ImagingFormats, AlphaSurvivesFormatsThatStoreIt)
{
    const QString folder = test::makeTempFolder();
    QImage alpha = test::testPattern(20, 10).convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < 20; ++x) {
        // Row 3 gets alpha rising by 12 per column, from 0 to 228, and red rising by 10, so every
        // pixel along it has a different alpha.
        alpha.setPixel(x, 3, qRgba(x * 10, 5, 7, x * 12));
    }
    for (const char *file : { "a.png", "a.tif", "a.tga", "a.jp2" }) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(imaging::save(folder + "/" + file, alpha));
        const QImage image = imaging::load(folder + "/" + file);
        // Readers of these formats must hand back ARGB32, and the alpha channel alone must match
        // exactly, TIFF included.
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        EXPECT_EQ(image.convertToFormat(QImage::Format_Alpha8), alpha.convertToFormat(QImage::Format_Alpha8));
        if (QByteArray(file) == "a.tif") {
            // libtiff premultiplies on reading: faint pixels lose colour precision.
            EXPECT_LE(test::meanChannelDifference(image, alpha), 1.0);
        } else {
            EXPECT_EQ(image, alpha);
        }
    }
}

TEST(ImagingFormats, ReadsHandMadeTruevisionPcxAndAnymapFiles)
{
    const QString folder = test::makeTempFolder();
    // TGA, run-length true colour, bottom-up: a 3x2 picture whose lower row is red, upper row blue-green-blue.
    const QByteArray tga = QByteArray("\0\0\x0a\0\0\0\0\0\0\0\0\0\x03\0\x02\0\x18\0", 18)
        + QByteArray("\x82\0\0\xff", 4) // lower row: run of 3 red (stored B,G,R)
        + QByteArray("\x02\xff\0\0\0\xff\0\xff\0\0", 10); // upper row: 3 raw pixels
    // PCX, 8 bits with a 256-colour palette: 2x2, indexes 0 1 / 2 1.
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0a;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = 1; // xmax
    pcx[10] = 1; // ymax
    pcx[65] = 1;
    pcx[66] = 2; // bytes per line
    pcx += QByteArray("\x00\x01\x02\x01", 4);
    // 769 bytes: the byte set at index 0, then three per colour, so colour n's red is at 1 + 3n
    // and its green at 2 + 3n, as indexes 5 and 7 show.
    QByteArray palette(769, '\0');
    palette[0] = 0x0c;
    palette[5] = char(200); // colour 1 green
    palette[7] = char(100); // colour 2 red 100
    pcx += palette;
    // Plain PPM with comments and a 16-bit raw PGM.
    const QByteArray ppm("P3\n# made by hand\n2 1\n# max\n15\n15 0 0   0 15 0\n");
    const QByteArray pgm = QByteArray("P5 2 1 65535\n") + QByteArray("\xff\xff\x80\x00", 4);
    // In plain PBM a 1 is black, so 101 gives black, white, black.
    const QByteArray pbm("P1\n3 1\n101\n");
    struct Case {
        const char *file;
        QByteArray bytes;
        std::vector<std::vector<QRgb>> rows;
    };
    const Case cases[] = {
        { "t.tga", tga,
            { { qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(0, 0, 255) },
                { qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0) } } },
        { "p.pcx", pcx, { { qRgb(0, 0, 0), qRgb(0, 200, 0) }, { qRgb(100, 0, 0), qRgb(0, 200, 0) } } },
        { "a.ppm", ppm, { { qRgb(255, 0, 0), qRgb(0, 255, 0) } } },
        { "b.pgm", pgm, { { qRgb(255, 255, 255), qRgb(127, 127, 127) } } },
        { "c.pbm", pbm, { { qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0) } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = folder + "/" + c.file;
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        QString error;
        const QImage image = imaging::load(path, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        // Expected rows run top to bottom and the size is taken from them, so every row of a case
        // must have the same length.
        ASSERT_EQ(image.size(), QSize(int(c.rows[0].size()), int(c.rows.size())));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Compares full QRgb values, alpha included, so each reader must give opaque
                // pixels.
                EXPECT_EQ(image.pixel(x, y), c.rows[size_t(y)][size_t(x)]) << x << "," << y;
            }
        }
    }
}

TEST(ImagingFormats, ReadsRawG3FaxAndTiffWrappedFax)
{
    const QString folder = test::makeTempFolder();
    // 1728 pixels wide, with a black block 200 by 20 at columns 100 to 299, rows 10 to 29.
    QImage page(1728, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 10; y < 30; ++y) {
        for (int x = 100; x < 300; ++x) {
            page.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    QByteArray strip;
    // writeFaxTiff returns the whole TIFF and fills strip with its coded data, which is saved bare
    // as a raw fax file.
    const QByteArray tiff = test::writeFaxTiff(folder + "/page.tif", page, &strip);
    ASSERT_TRUE(test::writeFile(folder + "/page.g3f", strip));
    ASSERT_TRUE(test::writeFile(folder + "/wrapped.fax", tiff));

    imaging::ImageParams params;
    QString error;
    ASSERT_TRUE(imaging::readParams(folder + "/page.g3f", params, &error)) << error.toStdString();
    EXPECT_EQ(params.format, Format::Fax);
    EXPECT_EQ(params.width, 1728);
    // The raw fax has no header, yet readParams must report width 1728 and 196 dpi vertically.
    EXPECT_EQ(params.dpiY, 196);
    for (const char *file : { "page.g3f", "wrapped.fax" }) {
        SCOPED_TRACE(file);
        const QImage image = imaging::load(folder + "/" + file, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        ASSERT_GE(image.height(), 40);
        // The decoder may return more rows than were written, so only the top 1728 by 40 is
        // compared.
        EXPECT_EQ(image.copy(0, 0, 1728, 40), page);
    }
    // Detection follows content: the wrapped file is reported as TIFF despite its fax extension.
    EXPECT_TRUE(imaging::readParams(folder + "/wrapped.fax", params));
    EXPECT_EQ(params.format, Format::Tiff);
}

TEST(ImagingFormats, ReadsCameraRawThroughLibRaw)
{
    const QString path = test::makeTempFolder() + "/shot.dng";
    ASSERT_TRUE(test::writeLinearDng(path, 64, 48));
    imaging::ImageParams params;
    QString error;
    ASSERT_TRUE(imaging::readParams(path, params, &error)) << error.toStdString();
    EXPECT_EQ(params.format, Format::Raw);
    EXPECT_EQ(QSize(params.width, params.height), QSize(64, 48));
    const QImage image = imaging::load(path, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    // Only rough gradients are checked: the right edge must be over 100 redder than the left, the
    // bottom over 100 greener than the top.
    EXPECT_GT(qRed(image.pixel(image.width() - 1, 0)), qRed(image.pixel(0, 0)) + 100);
    EXPECT_GT(qGreen(image.pixel(0, image.height() - 1)), qGreen(image.pixel(0, 0)) + 100);
    // The same bytes under a TIFF name are read as the TIFF they are.
    ASSERT_TRUE(QFile::copy(path, path + ".tif"));
    ASSERT_TRUE(imaging::readParams(path + ".tif", params));
    EXPECT_EQ(params.format, Format::Tiff);
}

TEST(ImagingFormats, DamagedFilesOfEveryFamilyGiveAnError)
{
    const QString folder = test::makeTempFolder();
    const QImage pattern = test::testPattern(64, 40);
    for (const char *file :
        { "a.bmp", "a.jpg", "a.png", "a.gif", "a.tif", "a.tga", "a.pcx", "a.ppm", "a.jp2", "a.j2k" }) {
        SCOPED_TRACE(file);
        QByteArray bytes;
        ASSERT_TRUE(imaging::save(folder + "/" + file, pattern));
        bytes = readAll(folder + "/" + file);
        const QString damaged = folder + "/damaged-" + file;
        // Two truncations per format: a third of the file, and the first 12 bytes alone; both must
        // fail with a message.
        for (const QByteArray &broken : { bytes.left(bytes.size() / 3), bytes.left(12) }) {
            ASSERT_TRUE(test::writeFile(damaged, broken));
            QString error;
            EXPECT_TRUE(imaging::load(damaged, &error).isNull()) << broken.size();
            EXPECT_FALSE(error.isEmpty());
        }
    }
    for (const char *file : { "noise.g3n", "noise.cr2", "noise.nef" }) {
        SCOPED_TRACE(file);
        // 300 identical bytes under a fax and two camera-raw extensions must be rejected by the
        // readers those names select.
        ASSERT_TRUE(test::writeFile(folder + "/" + file, QByteArray(300, '\x5a')));
        QString error;
        EXPECT_TRUE(imaging::load(folder + "/" + file, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ImagingFormats, JpegQualityChangesTheEncodedSize)
{
    const QImage pattern = test::testPattern(200, 100);
    QByteArray low, high;
    imaging::SaveOptions options;
    options.jpegQuality = 20;
    ASSERT_TRUE(imaging::encode(pattern, Format::Jpeg, low, options));
    options.jpegQuality = 95;
    ASSERT_TRUE(imaging::encode(pattern, Format::Jpeg, high, options));
    // Quality must change the output markedly: the quality 20 encoding must be under half the size
    // of the quality 95 one.
    EXPECT_LT(low.size() * 2, high.size());
}

TEST(ImagingFormats, JpegTwoThousandThumbnailDecodesAReducedLevel)
{
    const QString path = test::makeTempFolder() + "/big.jp2";
    ASSERT_TRUE(imaging::save(path, test::testPattern(512, 256)));
    QSize full;
    const QImage thumb = imaging::loadThumbnail(path, 100, &full);
    EXPECT_EQ(full, QSize(512, 256));
    // 512 by 256 asked for at 100 gives 128 by 64, a quarter of each side rather than an exact
    // fit, while full still reports the stored size.
    EXPECT_EQ(thumb.size(), QSize(128, 64));
}

TEST(ImagingSave, AFailedWriteLeavesTheOriginalUntouched)
{
    const QString folder = test::makeTempFolder();
    const QString path = folder + "/keep.png";
    ASSERT_TRUE(imaging::save(path, test::testPattern(10, 10)));
    const QByteArray before = readAll(path);

    QString error;
    // A null image must fail with a message; the Raw format cannot be written, so that save must
    // fail too.
    EXPECT_FALSE(imaging::save(path, QImage(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    imaging::SaveOptions unsupported;
    unsupported.format = Format::Raw;
    EXPECT_FALSE(imaging::save(path, test::testPattern(10, 10), unsupported, &error));
    // A folder that cannot take the temporary file (permissions do not bind the superuser).
    if (geteuid() != 0) {
        // Without write permission on the folder the temporary file cannot be made; permission is
        // restored at once so the checks and later saves can use the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(imaging::save(path, test::testPattern(20, 20), {}, &error));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The original bytes are intact and nothing is left behind: keep.png is the only file in the
    // folder.
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList("keep.png"));

    // A normal save afterwards must still replace the file.
    ASSERT_TRUE(imaging::save(path, test::testPattern(20, 20)));
    EXPECT_EQ(imaging::load(path).size(), QSize(20, 20));
}

TEST(ImagingThreads, DecodesTheSameFilesOnManyThreadsAtOnce)
{
    const QString folder = test::makeTempFolder();
    QStringList files;
    for (const char *file : { "a.jpg", "a.png", "a.tif", "a.gif", "a.jp2", "a.tga", "a.pcx", "a.bmp" }) {
        files << folder + "/" + file;
        ASSERT_TRUE(imaging::save(files.last(), test::testPattern(300, 200)));
    }
    const QString tagged = folder + "/tagged.jpg";
    ASSERT_TRUE(test::writeJpeg(tagged, test::jpegSpec(32, 16, 8)));
    std::vector<QImage> expected;
    for (const QString &file : files) {
        // Expected thumbnails are made on one thread first, so any decode that behaves differently
        // under concurrency shows up as a mismatch.
        expected.push_back(imaging::loadThumbnail(file, 64));
    }
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (int i = 0; i < files.size(); ++i) {
                    // Each thread starts at a different file, so different formats decode at the
                    // same moment rather than every thread on one file.
                    const int k = (i + t) % int(files.size());
                    imaging::ImageParams params;
                    if (!imaging::readParams(files[k], params)
                        || imaging::loadThumbnail(files[k], 64) != expected[size_t(k)]) {
                        // Each thread counts in its own slot, so no counter is shared between
                        // threads.
                        ++mismatches[size_t(t)];
                    }
                }
                imaging::Metadata metadata;
                // Metadata reads run alongside the decodes and must keep reporting orientation 8.
                if (!metadata.read(tagged) || metadata.orientation() != 8) {
                    ++mismatches[size_t(t)];
                }
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

TEST(ImagingFormats, ReadsPngOfEveryPixelLayout)
{
    const QString folder = test::makeTempFolder();
    const QImage pattern = test::testPattern(23, 11);
    for (const QImage::Format format : { QImage::Format_Indexed8, QImage::Format_Grayscale8, QImage::Format_Grayscale16,
             QImage::Format_RGBA64, QImage::Format_Mono }) {
        SCOPED_TRACE(int(format));
        const QImage source = pattern.convertToFormat(format);
        const QString path = folder + QStringLiteral("/f%1.png").arg(int(format));
        // writePng stores the picture in its own layout, which load must convert back within one
        // level per channel.
        ASSERT_TRUE(test::writePng(path, source));
        QString error;
        const QImage image = imaging::load(path, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_LE(test::maxChannelDifference(image, source), 1);
    }
}

TEST(ImagingFormats, RefusesJpegTwoThousandHeadersWithTensOfThousandsOfTiles)
{
    // A bare codestream header: 300 x 300 pixels in tiles of 1 pixel, three 8-bit components.
    QByteArray siz("\xff\x4f\xff\x51\x00\x2f\x00\x00", 8);
    for (const quint32 v : { 300u, 300u, 0u, 0u, 1u, 1u, 0u, 0u }) {
        // Each value is appended as four bytes, most significant first.
        siz += char(v >> 24);
        siz += char((v >> 16) & 0xff);
        siz += char((v >> 8) & 0xff);
        siz += char(v & 0xff);
    }
    siz += QByteArray("\x00\x03\x07\x01\x01\x07\x01\x01\x07\x01\x01", 11);
    siz += QByteArray("\xff\xd9", 2);
    QString error;
    imaging::ImageParams params;
    // 300 × 300 one-pixel tiles makes 90,000; readParams on bytes in memory, with the name picking
    // the format, must refuse with a message naming tiles, and load must refuse the same bytes.
    EXPECT_FALSE(imaging::readParams(siz, "a.j2k", params, &error));
    EXPECT_TRUE(error.contains("tiles")) << error.toStdString();
    EXPECT_TRUE(imaging::load(siz, "a.j2k", &error).isNull());
}
