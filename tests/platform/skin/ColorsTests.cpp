/*
 * Checks the skin's colour helpers: BgrColor conversion to and from QColor, system colour
 * constants resolved through the application palette, HLS on a 0..240 scale with its round-trip
 * error, luminance shading and hue/saturation shifts, blendLayer's weighted mixing with a key
 * colour and edge clipping, and cutText's eliding with three dots. All are free functions fed
 * fixed inputs and compared on exact pixels or colours; only the HLS round trip and shading allow
 * a small tolerance, because 240 steps cannot hold every 8-bit level.
 */
#include "platform/skin/Blend.h"
#include "platform/skin/Colors.h"
#include "platform/skin/TextCut.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using namespace vimbrel::skin;

TEST(Colors, ConvertsBgrValues)
{
    struct Case {
        BgrColor bgr;
        QRgb rgb;
    };
    // BgrColor keeps blue in the high byte and red in the low byte, so 0xF8EBE4 is red E4, green
    // EB, blue F8; each case is checked in both directions.
    const Case cases[] = {
        { 0xF8EBE4, qRgb(0xE4, 0xEB, 0xF8) },
        { 0xEFD3C6, qRgb(0xC6, 0xD3, 0xEF) },
        { 0xFF8000, qRgb(0x00, 0x80, 0xFF) },
        { 0x535353, qRgb(0x53, 0x53, 0x53) },
        { clRed, qRgb(0xFF, 0, 0) },
        { clNavy, qRgb(0, 0, 0x80) },
        { clFuchsia, qRgb(0xFF, 0, 0xFF) },
    };
    for (const Case &c : cases) {
        // rgb() includes full alpha, so the expected value has 0xFF000000 added.
        EXPECT_EQ(fromBgr(c.bgr).rgb(), 0xFF000000u | c.rgb) << std::hex << c.bgr;
        EXPECT_EQ(toBgr(QColor::fromRgb(c.rgb)), c.bgr) << std::hex << c.bgr;
    }
    // clNone must give an invalid QColor rather than black, so callers can tell no colour from a
    // real one.
    EXPECT_FALSE(fromBgr(clNone).isValid());
}

TEST(Colors, SystemColoursFollowTheApplicationPalette)
{
    const QPalette palette = QGuiApplication::palette();
    // System constants have no fixed value: each must resolve through the current palette, e.g.
    // clWindow to Base and clGrayText to the disabled Text colour.
    EXPECT_EQ(fromBgr(clWindow), palette.color(QPalette::Base));
    EXPECT_EQ(fromBgr(clWindowText), palette.color(QPalette::Text));
    EXPECT_EQ(fromBgr(clBtnFace), palette.color(QPalette::Button));
    EXPECT_EQ(fromBgr(clHighlight), palette.color(QPalette::Highlight));
    EXPECT_EQ(fromBgr(clGrayText), palette.color(QPalette::Disabled, QPalette::Text));
}

TEST(Colors, HlsOnThe240Scale)
{
    struct Case {
        QRgb rgb;
        Hls hls;
        QRgb back; // greys truncate on the way back, as the classic conversion does
    };
    // Hue, luminance and saturation each run 0..240: red is hue 0, green 80, blue 160, a third of
    // the circle apart. Greys have saturation 0 and hue 160, and mid grey 128 comes back as 127.
    const Case cases[] = {
        { qRgb(255, 0, 0), { 0, 120, 240 }, qRgb(255, 0, 0) },
        { qRgb(0, 255, 0), { 80, 120, 240 }, qRgb(0, 255, 0) },
        { qRgb(0, 0, 255), { 160, 120, 240 }, qRgb(0, 0, 255) },
        { qRgb(255, 255, 255), { 160, 240, 0 }, qRgb(255, 255, 255) },
        { qRgb(0, 0, 0), { 160, 0, 0 }, qRgb(0, 0, 0) },
        { qRgb(128, 128, 128), { 160, 120, 0 }, qRgb(127, 127, 127) },
        { qRgb(0x80, 0x00, 0x00), { 0, 60, 240 }, qRgb(0x80, 0x00, 0x00) },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rgbToHls(QColor::fromRgb(c.rgb)), c.hls) << QColor::fromRgb(c.rgb).name().toStdString();
        EXPECT_EQ(hlsToRgb(c.hls).rgb(), 0xFF000000u | c.back) << QColor::fromRgb(c.rgb).name().toStdString();
    }
}

TEST(Colors, HlsRoundTripStaysWithinTheScaleStep)
{
    // 240 steps cannot hold 256 levels: a round trip may move a channel by a few levels, never more.
    int worst = 0;
    // Steps of 15 take 18 values per channel, from 0 to 255 inclusive, so 5832 colours are tried.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const QColor back = hlsToRgb(rgbToHls(QColor(r, g, b)));
                worst = std::max(
                    { worst, std::abs(back.red() - r), std::abs(back.green() - g), std::abs(back.blue() - b) });
            }
        }
    }
    // Three levels is the largest channel change a round trip may cause.
    EXPECT_LE(worst, 3);
}

TEST(Colors, ShadeMovesLuminanceAndClamps)
{
    // Shading by -25 must lower luminance by 25 on the 240 scale, within one step, and keep the
    // hue within two.
    const QColor back = fromBgr(0xEFD3C6);
    const Hls before = rgbToHls(back);
    const Hls darker = rgbToHls(shadeColor(back, -25));
    EXPECT_NEAR(darker.luminance, before.luminance - 25, 1);
    EXPECT_NEAR(darker.hue, before.hue, 2);
    // Shading past either end clamps to white or black instead of wrapping.
    EXPECT_EQ(shadeColor(QColor(250, 250, 250), 40).rgb(), qRgb(255, 255, 255));
    EXPECT_EQ(shadeColor(QColor(5, 5, 5), -40).rgb(), qRgb(0, 0, 0));
    // Alpha passes through shading unchanged.
    EXPECT_EQ(shadeColor(QColor(10, 20, 30, 77), 0).alpha(), 77);
}

TEST(Colors, HueAndSaturationShift)
{
    const QColor blue(0x3d, 0x8e, 0xe6);
    // A zero shift returns the input colour exactly.
    EXPECT_EQ(shiftHueSaturation(blue, 0, 0), blue);
    // A 180-degree hue turn takes this blue to a colour with more red than blue.
    const QColor turned = shiftHueSaturation(blue, 180, 0);
    EXPECT_GT(turned.red(), turned.blue());
    // Saturation -100 removes all colour, leaving three equal channels.
    const QColor grey = shiftHueSaturation(blue, 0, -100);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    const QColor white(255, 255, 255);
    // White has no hue or saturation to move and must stay white.
    EXPECT_EQ(shiftHueSaturation(white, 90, 50), white);
}

TEST(Blend, MixesByWeightAndSkipsTheKeyColour)
{
    // The expected pixels follow old + (layer - old) * weight / 100: over black at weight 40,
    // (200,100,50) gives (80,40,20) and (100,100,100) gives (40,40,40).
    QImage target(4, 1, QImage::Format_RGB32);
    target.fill(qRgb(0, 0, 0));
    QImage layer(3, 1, QImage::Format_RGB32);
    layer.setPixel(0, 0, qRgb(200, 100, 50));
    layer.setPixel(1, 0, qRgb(255, 0, 255));
    layer.setPixel(2, 0, qRgb(100, 100, 100));

    // The layer starts at x 1, so its pixel 0 lands on target pixel 1 and target pixel 0 is
    // untouched; layer pixels equal to the key colour are skipped.
    blendLayer(target, layer, QPoint(1, 0), 40, qRgb(255, 0, 255));

    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0)); // outside the layer
    EXPECT_EQ(target.pixel(1, 0), qRgb(80, 40, 20));
    EXPECT_EQ(target.pixel(2, 0), qRgb(0, 0, 0)); // key colour is transparent
    EXPECT_EQ(target.pixel(3, 0), qRgb(40, 40, 40));
}

TEST(Blend, ClipsAtTheTargetEdgesAndConvertsOtherFormats)
{
    // An RGB888 target, not RGB32, checks that blending into another format works and keeps the
    // image's size.
    QImage target(2, 2, QImage::Format_RGB888);
    target.fill(QColor(100, 100, 100));
    QImage layer(3, 3, QImage::Format_RGB32);
    layer.fill(qRgb(200, 200, 200));

    // Offset (-1,-1) puts layer pixel (1,1) on target (0,0), so the 3x3 layer covers the whole 2x2
    // target: 100 mixed with 200 at 50 gives 150.
    blendLayer(target, layer, QPoint(-1, -1), 50);
    // A layer placed wholly outside the target must change nothing.
    blendLayer(target, layer, QPoint(5, 5), 50);

    EXPECT_EQ(target.size(), QSize(2, 2));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(qRed(target.pixel(x, y)), 150);
        }
    }
}

TEST(TextCut, ShortensWithThreeDotsToTheWidth)
{
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QString text = QStringLiteral("Delete file(s) from album only");
    const int full = metrics.horizontalAdvance(text);
    // A width equal to the full advance keeps the text whole.
    EXPECT_EQ(cutText(metrics, text, full), text);

    // Three widths, from one pixel short down to just room for 'D...'; each result must end in
    // dots, fit the width and be a prefix of the text.
    for (const int width : { full - 1, full / 2, metrics.horizontalAdvance(QStringLiteral("D...")) }) {
        const QString cut = cutText(metrics, text, width);
        EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << width;
        EXPECT_LE(metrics.horizontalAdvance(cut), width) << width;
        EXPECT_TRUE(text.startsWith(cut.chopped(3))) << cut.toStdString();
        // A space left before the dots is trimmed.
        EXPECT_FALSE(cut.chopped(3).endsWith(QLatin1Char(' '))) << cut.toStdString();
    }
    // When only the dots fit, the result is just '...'; a width of 1 gives an empty string, as
    // does empty text.
    EXPECT_EQ(cutText(metrics, text, metrics.horizontalAdvance(QStringLiteral("..."))), QStringLiteral("..."));
    EXPECT_EQ(cutText(metrics, text, 1), QString());
    EXPECT_EQ(cutText(metrics, QString(), 0), QString());
}
