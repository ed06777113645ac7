// PNG thumbnails are reduced row by row as they are decoded; the result must look like a full decode scaled down.
#include "platform/imaging/Imaging.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <vector>

namespace {

// One PNG layout to test: a name for the trace, and the libpng colour type, bit depth and
// interlace choice handed to png_set_IHDR.
struct PngKind {
    const char *name;
    int colorType;
    int bitDepth;
    bool interlaced;
};

// The colour and alpha of a pixel of the test picture: gradients and broad checks with sharp edges, so a wrong
// channel, row or column shows; details finer than the reduction would differ between any two filters.
void pixel(int x, int y, int &r, int &g, int &b, int &a)
{
    // Red grows across the columns and green down the rows, so a swapped channel or a flipped axis
    // shows up.
    r = (x * 255) / 300;
    g = (y * 255) / 200;
    b = ((x / 40 + y / 30) % 2) ? 230 : 20;
    // Alpha is opaque on half of a checker of 50 x 40 cells and varies with x + y on the other
    // half.
    a = ((x / 50 + y / 40) % 2) ? 255 : (x + y) % 200;
}

// Writes a PNG of the kind through libpng, 16-bit samples as value * 257.
bool writePng(const QString &path, const PngKind &kind, int width, int height)
{
    // Opened through QFile::encodeName so that the path is given in the file system's encoding.
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, where both structures are freed and the file
    // closed before returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kind.bitDepth, kind.colorType,
        kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    // A palette file gets 256 colours and a tRNS entry for every index, so each index has its own
    // alpha.
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(256);
        std::vector<png_byte> alpha(256);
        for (int i = 0; i < 256; ++i) {
            palette[size_t(i)] = { png_byte(i), png_byte(255 - i), png_byte((i * 7) % 256) };
            alpha[size_t(i)] = png_byte((i * 3) % 256);
        }
        png_set_PLTE(png, info, palette.data(), 256);
        png_set_tRNS(png, info, alpha.data(), 256, nullptr);
    }
    png_write_info(png, info);
    // The number of samples per pixel for the chosen colour type sizes the row buffer; a palette
    // index counts as one.
    const int channels = png_get_channels(png, info);
    const int bytes = kind.bitDepth == 16 ? 2 : 1;
    std::vector<png_byte> row(size_t(width * channels * bytes));
    // For Adam7 libpng asks for the whole picture once per pass and takes the pixels that pass
    // needs; without interlacing there is one pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            png_byte *out = row.data();
            for (int x = 0; x < width; ++x) {
                int r, g, b, a;
                pixel(x, y, r, g, b, a);
                std::vector<int> samples;
                switch (kind.colorType) {
                case PNG_COLOR_TYPE_GRAY:
                    samples = { (r + g + b) / 3 };
                    break;
                case PNG_COLOR_TYPE_GRAY_ALPHA:
                    samples = { (r + g + b) / 3, a };
                    break;
                case PNG_COLOR_TYPE_RGB:
                    samples = { r, g, b };
                    break;
                case PNG_COLOR_TYPE_RGB_ALPHA:
                    samples = { r, g, b, a };
                    break;
                default:
                    // Palette pixels store an index that changes every 20 columns and 16 rows.
                    samples = { (x / 20 + y / 16) % 256 };
                    break;
                }
                for (const int sample : samples) {
                    if (bytes == 2) {
                        // Multiplying by 257 stretches 0..255 onto 0..65535, e.g. 255 * 257 =
                        // 65535, written high byte first as PNG requires.
                        const int wide = sample * 257;
                        *out++ = png_byte(wide >> 8);
                        *out++ = png_byte(wide & 0xff);
                    } else {
                        *out++ = png_byte(sample);
                    }
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The result of fclose is returned, so a failure to flush the last bytes counts as a failed
    // write.
    return std::fclose(file) == 0;
}

// Writes ten kinds of PNG at 301 x 203, reduces each to a 64-pixel thumbnail and compares it with
// the full decode scaled by Qt's smooth filter.
TEST(ReducedPng, LooksLikeAFullDecodeScaledDownForEveryKindOfPng)
{
    const PngKind kinds[] = {
        { "grey 8", PNG_COLOR_TYPE_GRAY, 8, false },
        { "grey 16", PNG_COLOR_TYPE_GRAY, 16, false },
        { "grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false },
        { "palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, false },
        { "colour 8", PNG_COLOR_TYPE_RGB, 8, false },
        { "colour 16", PNG_COLOR_TYPE_RGB, 16, false },
        { "colour and alpha 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false },
        { "colour and alpha 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false },
        { "interlaced colour 8", PNG_COLOR_TYPE_RGB, 8, true },
        { "interlaced colour and alpha 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true },
    };
    const QString folder = vimbrel::test::makeTempFolder(QStringLiteral("png")) + QLatin1Char('/');
    for (const PngKind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QString path = folder + QString::fromLatin1(kind.name) + QStringLiteral(".png");
        // Odd width and height keep the last rows and columns from fitting evenly into the
        // reduction boxes.
        ASSERT_TRUE(writePng(path, kind, 301, 203));
        QSize fullSize;
        const QImage reduced = vimbrel::imaging::loadThumbnail(path, 64, &fullSize);
        ASSERT_FALSE(reduced.isNull());
        EXPECT_EQ(fullSize, QSize(301, 203));
        // The short side is 44, up from 203 * 64 / 301, which is about 43.2.
        EXPECT_EQ(reduced.size(), QSize(64, 44));

        const QImage full = vimbrel::imaging::load(path);
        ASSERT_EQ(full.size(), QSize(301, 203));
        // Both images are compared premultiplied, so the colour of a nearly transparent pixel
        // weighs little, just as it does when pixels are averaged.
        const QImage expected = full.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    .scaled(reduced.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage actual = reduced.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        double total = 0;
        int worst = 0;

        for (int y = 0; y < actual.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
            const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
            for (int x = 0; x < actual.width(); ++x) {
                // The four shifts pick out each 8-bit channel of a QRgb, alpha included.
                for (const int shift : { 0, 8, 16, 24 }) {
                    const int d = std::abs(int((a[x] >> shift) & 0xff) - int((e[x] >> shift) & 0xff));
                    total += d;
                    worst = std::max(worst, d);
                }
            }
        }
        // Four channels per pixel make up the divisor of the average.
        const int samples = actual.width() * actual.height() * 4;
        // The two filters place box edges up to a pixel apart: at sharp edges they differ by part of the step,
        // elsewhere they agree. A swapped channel, a lost alpha or a shifted row costs far more on average.
        EXPECT_LT(total / samples, 4.0);
        EXPECT_LT(worst, 80);
    }
}

} // namespace
