/*
 * Tests the imaging read path: readParams for header facts, load for full pixels, loadThumbnail
 * for reduced decodes, plus the extension registry. Inputs are built with the support helpers in
 * temporary folders, and lossy JPEGs are compared with a mean-difference bound instead of exact
 * equality. The cases cover format detection by content, corrupt and cut-off files, a global pixel
 * limit, JPEG DCT scaling, reuse of an embedded Exif thumbnail, grey and progressive JPEGs, and
 * headers far into large files.
 */
#include "platform/imaging/Imaging.h"
#include "platform/imaging/Metadata.h"
#include "support/PictureBuilder.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vimbrel;
using imaging::Format;

TEST(ImagingReader, ReadsJpegParamsAndPixels)
{
    const QString folder = test::makeTempFolder();
    const QString path = folder + "/photo.jpg";
    // The lambda builds the spec in place so that quality can be raised without a named variable.
    ASSERT_TRUE(test::writeJpeg(path, [] {
        auto s = test::jpegSpec(120, 80);
        s.quality = 95;
        return s;
    }()));

    imaging::ImageParams params;
    QString error;
    ASSERT_TRUE(imaging::readParams(path, params, &error)) << error.toStdString();
    EXPECT_EQ(params.format, Format::Jpeg);
    EXPECT_EQ(params.width, 120);
    EXPECT_EQ(params.height, 80);
    EXPECT_EQ(params.bitsPerSample, 8);
    EXPECT_EQ(params.samplesPerPixel, 3);
    // jpegSpec with two arguments writes no Exif; the orientation argument used elsewhere is what
    // adds it.
    EXPECT_FALSE(params.hasExif);

    const QImage image = imaging::load(path, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    // Colour JPEGs decode to RGB32, with no alpha channel.
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_LE(test::meanChannelDifference(image, test::testPattern(120, 80)), 6.0);
}

TEST(ImagingReader, ReadsExifOrientationFromParams)
{
    const QString folder = test::makeTempFolder();
    // Orientation is read from Exif for each value tried, including the rotated ones 6 and 8.
    for (int orientation : { 1, 3, 6, 8 }) {
        const QString path = folder + QStringLiteral("/o%1.jpg").arg(orientation);
        ASSERT_TRUE(test::writeJpeg(path, test::jpegSpec(64, 48, orientation)));
        imaging::ImageParams params;
        ASSERT_TRUE(imaging::readParams(path, params));
        EXPECT_TRUE(params.hasExif);
        EXPECT_EQ(params.orientation, orientation);
    }
}

TEST(ImagingReader, DetectsFormatByContentBeforeExtension)
{
    const QString folder = test::makeTempFolder();
    // A PNG named .jpg and a JPEG named .bmp read as what they hold.
    ASSERT_TRUE(test::writePng(folder + "/really-png.jpg", test::testPattern(10, 7)));
    ASSERT_TRUE(test::writeJpeg(folder + "/really-jpeg.bmp", test::jpegSpec(9, 5)));
    imaging::ImageParams params;
    ASSERT_TRUE(imaging::readParams(folder + "/really-png.jpg", params));
    // The PNG signature wins over the .jpg name.
    EXPECT_EQ(params.format, Format::Png);
    EXPECT_EQ(QSize(params.width, params.height), QSize(10, 7));
    ASSERT_TRUE(imaging::readParams(folder + "/really-jpeg.bmp", params));
    EXPECT_EQ(params.format, Format::Jpeg);
    // The PNG loads pixel for pixel, since it is lossless.
    EXPECT_EQ(imaging::load(folder + "/really-png.jpg"), test::testPattern(10, 7));
}

// With a 2000 x 1000 JPEG the scales 1/8, 1/4, 1/2 and 1/1 give widths of 250, 500, 1000 and 2000;
// the smallest scale whose longer edge is at least minEdge is taken.
TEST(ImagingReader, ThumbnailUsesSmallestDctScaleNotBelowTheEdge)
{
    const QString path = test::makeTempFolder() + "/big.jpg";
    ASSERT_TRUE(test::writeJpeg(path, test::jpegSpec(2000, 1000)));
    struct Case {
        int minEdge;
        QSize expected;
    };
    // minEdge 250 takes 1/8 exactly; 251 needs 1/4 (500); 501 needs 1/2; 1500 takes full size, and
    // 4000 is capped at full size since nothing larger exists.
    for (const Case &c : { Case { 250, { 250, 125 } }, Case { 251, { 500, 250 } }, Case { 256, { 500, 250 } },
             Case { 500, { 500, 250 } }, Case { 501, { 1000, 500 } }, Case { 1500, { 2000, 1000 } },
             Case { 4000, { 2000, 1000 } } }) {
        QSize full;
        QString error;
        const QImage thumb = imaging::loadThumbnail(path, c.minEdge, &full, &error);
        ASSERT_FALSE(thumb.isNull()) << error.toStdString();
        EXPECT_EQ(thumb.size(), c.expected) << c.minEdge;
        // The full size is reported as the file's real size, whatever scale was decoded.
        EXPECT_EQ(full, QSize(2000, 1000));
    }
    // The scaled picture still shows the pattern: the right edge is red, the bottom green.
    const QImage thumb = imaging::loadThumbnail(path, 256);
    // Samples the top-right and bottom-left corners of the 500 x 250 result.
    EXPECT_GT(qRed(thumb.pixel(thumb.width() - 1, 0)), 220);
    EXPECT_GT(qGreen(thumb.pixel(0, thumb.height() - 1)), 220);
}

// PNG keeps its alpha channel, including a single semi-transparent pixel, and BMP decodes to
// RGB32; both compare exactly.
TEST(ImagingReader, PngAndBmpKeepExactPixels)
{
    const QString folder = test::makeTempFolder();
    QImage alpha = test::testPattern(33, 17).convertToFormat(QImage::Format_ARGB32);
    alpha.setPixel(3, 4, qRgba(10, 20, 30, 40));
    ASSERT_TRUE(test::writePng(folder + "/a.png", alpha));
    ASSERT_TRUE(test::writeBmp(folder + "/b.bmp", test::testPattern(33, 17)));

    const QImage png = imaging::load(folder + "/a.png");
    EXPECT_EQ(png.format(), QImage::Format_ARGB32);
    EXPECT_EQ(png, alpha);
    const QImage bmp = imaging::load(folder + "/b.bmp");
    EXPECT_EQ(bmp.format(), QImage::Format_RGB32);
    EXPECT_EQ(bmp, test::testPattern(33, 17));
}

TEST(ImagingReader, ReportsErrorsForMissingEmptyAndCorruptFiles)
{
    const QString folder = test::makeTempFolder();
    // A valid encoded JPEG whose first 20 bytes serve as the header-only case.
    const QByteArray jpeg = test::makeJpeg(test::jpegSpec(64, 64));
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "empty.jpg", {} },
        { "header-only.jpg", jpeg.left(20) },
        { "noise.png", QByteArray("\x89PNG\r\n\x1a\n garbage garbage garbage", 32) },
        { "text.bmp", QByteArray("BM this is not a bitmap at all, honestly") },
        { "unknown.xyz", QByteArray("nothing to see") },
    };
    for (const Case &c : cases) {
        const QString path = folder + "/" + c.name;
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        QString error;
        imaging::ImageParams params;
        EXPECT_TRUE(imaging::load(path, &error).isNull()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        // For the 20-byte JPEG prefix only load is required to fail; every other case must also
        // fail in readParams.
        if (QByteArray(c.name) != "header-only.jpg") {
            EXPECT_FALSE(imaging::readParams(path, params, &error)) << c.name;
        }
    }
    QString error;
    EXPECT_TRUE(imaging::load(folder + "/missing.jpg", &error).isNull());
    // The error message names the file that could not be opened.
    EXPECT_TRUE(error.contains("missing.jpg"));
}

// The headers of a cut file are whole, so only the missing picture data can give it away.
TEST(ImagingReader, JpegCutShortAfterItsHeadersIsAnErrorNotAPicture)
{
    const QString folder = test::makeTempFolder();
    for (const bool progressive : { false, true }) {
        auto spec = test::jpegSpec(512, 512);
        spec.progressive = progressive;
        const QByteArray whole = test::makeJpeg(spec);
        const QString path = folder + (progressive ? "/progressive.jpg" : "/baseline.jpg");
        // Keeping three quarters of the bytes leaves the headers whole, so readParams succeeds
        // while both decoders must report an error instead of returning a partial picture.
        ASSERT_TRUE(test::writeFile(path, whole.left(whole.size() * 3 / 4)));
        SCOPED_TRACE(path.toStdString());
        imaging::ImageParams params;
        ASSERT_TRUE(imaging::readParams(path, params));
        QString error;
        EXPECT_TRUE(imaging::load(path, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
        // The error is cleared so that the thumbnail check sees only its own message.
        error.clear();
        EXPECT_TRUE(imaging::loadThumbnail(path, 100, nullptr, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}

// 400 x 300 is 120000 pixels, above the 10000 allowed, so load refuses from the header alone.
TEST(ImagingReader, RefusesPicturesAboveThePixelLimitBeforeDecoding)
{
    const QString path = test::makeTempFolder() + "/wide.jpg";
    ASSERT_TRUE(test::writeJpeg(path, test::jpegSpec(400, 300)));
    imaging::setPixelLimit(100 * 100);
    QString error;
    const QImage image = imaging::load(path, &error);
    // The limit is global, so it is reset at once; the later load of the same file shows that 0
    // lifts it.
    imaging::setPixelLimit(0);
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(error.contains("too big")) << error.toStdString();
    EXPECT_FALSE(imaging::load(path).isNull());
}

// Extensions match without regard to case and with or without a leading dot.
TEST(ImagingRegistry, KnowsThePictureAndRawExtensions)
{
    for (const char *ext : { "BMP", "jpg", ".JPEG", "png", "gif", "tif", "TIFF", "tga", "pcx", "fax", "g3n", "g3f",
             "jpe", "dib", "rle", "targa", "vda", "icb", "vst", "pix", "pxm", "ppm", "pgm", "pbm", "jp2", "j2k", "jpc",
             "j2c", "nef", "CR2", "dng" }) {
        EXPECT_TRUE(imaging::isReadableExtension(ext)) << ext;
    }
    // An empty string, a lone dot and a longer extension that merely starts with jpg are all
    // rejected.
    for (const char *ext : { "", ".", "txt", "jpgx", "mp4" }) {
        EXPECT_FALSE(imaging::isReadableExtension(ext)) << ext;
    }
    // canRead goes by the extension of the last path component: a dot in a folder name does not
    // count.
    EXPECT_TRUE(imaging::canRead("/photos/a.b/IMG_1.JPG"));
    EXPECT_FALSE(imaging::canRead("/photos/a.jpg/readme"));
    // The list is upper case and starts with BMP, JPG, JPEG.
    EXPECT_EQ(imaging::readableExtensions().mid(0, 3), QStringList({ "BMP", "JPG", "JPEG" }));
}

// loadThumbnail may return the embedded Exif thumbnail instead of decoding, but only when its
// longer edge reaches minEdge and its shape matches the main picture.
TEST(ImagingReader, ThumbnailTakesABigEnoughExifThumbnailOfTheSameShape)
{
    const QString folder = test::makeTempFolder();
    struct Case {
        QSize embedded;
        int minEdge;
        bool takesEmbedded;
    };
    // The main picture is 2400 x 1600 (3:2); its 1/8 scale is 300 x 200.
    for (const Case &c : { Case { { 240, 160 }, 200, true }, Case { { 240, 160 }, 241, false },
             Case { { 240, 180 }, 100, false } /* padded to 4:3 */ }) {
        const QString path
            = folder + QStringLiteral("/t%1x%2-%3.jpg").arg(c.embedded.width()).arg(c.embedded.height()).arg(c.minEdge);
        ASSERT_TRUE(test::writeJpeg(path, test::jpegSpec(2400, 1600, 1)));
        imaging::Metadata metadata;
        ASSERT_TRUE(metadata.read(path));
        QImage blue(c.embedded, QImage::Format_RGB32);
        blue.fill(qRgb(0, 0, 255));
        // A plain blue thumbnail lets the check tell it apart from the decoded test pattern.
        ASSERT_TRUE(metadata.setExifThumbnail(blue));
        ASSERT_TRUE(metadata.write(path));

        QSize full;
        const QImage thumb = imaging::loadThumbnail(path, c.minEdge, &full);
        EXPECT_EQ(full, QSize(2400, 1600));
        if (c.takesEmbedded) {
            EXPECT_EQ(thumb.size(), c.embedded);
            // Blue above 240 at (5, 5) shows the embedded picture was used.
            EXPECT_GT(qBlue(thumb.pixel(5, 5)), 240);
        } else {
            EXPECT_EQ(thumb.size(), QSize(300, 200));
            // The decoded test pattern is not solid blue at that pixel.
            EXPECT_LT(qBlue(thumb.pixel(5, 5)), 240);
        }
        // A full load never takes the thumbnail.
        EXPECT_EQ(imaging::load(path).size(), QSize(2400, 1600));
    }
}

// Covers all four mixes of grey and progressive.
TEST(ImagingReader, DecodesGreyAndProgressiveJpegs)
{
    const QString folder = test::makeTempFolder();
    for (const bool grey : { false, true }) {
        for (const bool progressive : { false, true }) {
            SCOPED_TRACE(testing::Message() << "grey " << grey << " progressive " << progressive);
            test::JpegSpec spec = test::jpegSpec(160, 96);
            spec.grey = grey;
            spec.progressive = progressive;
            const QString path = folder + QStringLiteral("/g%1p%2.jpg").arg(grey).arg(progressive);
            ASSERT_TRUE(test::writeJpeg(path, spec));
            imaging::ImageParams params;
            ASSERT_TRUE(imaging::readParams(path, params));
            EXPECT_EQ(params.samplesPerPixel, grey ? 1 : 3);
            const QImage image = imaging::load(path);
            ASSERT_EQ(image.size(), QSize(160, 96));
            const QImage pattern = test::testPattern(160, 96);
            // Grey files are compared with the pattern turned to grey first.
            const QImage expected = grey ? pattern.convertToFormat(QImage::Format_Grayscale8) : pattern;
            EXPECT_LE(test::meanChannelDifference(image, expected), 6.0);
            // 160 x 96 at 1/8 scale is 20 x 12, the smallest scale whose longer edge still reaches
            // 20.
            EXPECT_EQ(imaging::loadThumbnail(path, 20).size(), QSize(20, 12));
        }
    }
}

// readParams must find the header even when it lies far into the file, not in the first block
// read.
TEST(ImagingReader, ParamsOfBigFilesWhoseHeadersLieBeyondTheFirstBlock)
{
    const QString folder = test::makeTempFolder();
    // A JPEG whose frame header follows 300 KB of comments, a bitmap of 360 KB and a grey anymap of 480 KB.
    QByteArray jpeg = test::makeJpeg(test::jpegSpec(321, 123));
    QByteArray comments;
    for (int i = 0; i < 5; ++i) {
        // Each block is four bytes of header plus 60000 filler bytes, a different letter per
        // block; five blocks add 300020 bytes.
        comments += QByteArray("\xff\xfe\xea\x62", 4) + QByteArray(60000, char('a' + i));
    }
    // Inserted after the first two bytes, ahead of everything else in the file.
    jpeg.insert(2, comments);
    ASSERT_TRUE(test::writeFile(folder + "/long-header.jpg", jpeg));
    ASSERT_TRUE(test::writeBmp(folder + "/big.bmp", test::testPattern(400, 300)));
    // Saved through imaging::save, whose format follows the .pgm name; the sizes in the comment
    // follow from 400 * 300 * 3 and 800 * 600 bytes.
    ASSERT_TRUE(imaging::save(folder + "/big.pgm", test::testPattern(800, 600)));
    struct Case {
        const char *file;
        QSize size;
    };
    for (const Case &c : { Case { "long-header.jpg", { 321, 123 } }, Case { "big.bmp", { 400, 300 } },
             Case { "big.pgm", { 800, 600 } } }) {
        SCOPED_TRACE(c.file);
        imaging::ImageParams params;
        QString error;
        ASSERT_TRUE(imaging::readParams(folder + "/" + c.file, params, &error)) << error.toStdString();
        EXPECT_EQ(QSize(params.width, params.height), c.size);
    }
}
