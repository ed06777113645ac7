/*
 * Converts between $BBGGRR values and QColor, and provides integer HLS arithmetic on a 0..240
 * scale. fromBgr looks at the high byte: 0xFF sends the low byte to systemColor, which reads the
 * application palette; zero unpacks the three bytes; anything else gives an invalid colour.
 * rgbToHls and hlsToRgb add half the divisor before each integer division, so they round rather
 * than truncate. shadeColor round-trips through both, while shiftHueSaturation uses Qt's own HSL
 * model instead.
 */
#include "platform/skin/Colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace vimbrel::skin {

namespace {

constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// The numbers match the low bytes of the cl* system constants, some sharing a palette role.
// Unlisted numbers fall back to the window colour, and without a QGuiApplication a default
// QPalette is read.
QColor systemColor(int number)
{
    const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
    switch (number) {
    case 4:
    case 0x1E:
        return palette.color(QPalette::Window);
    case 5:
        return palette.color(QPalette::Base);
    case 6:
    case 0x15:
        return palette.color(QPalette::Shadow);
    case 7:
        return palette.color(QPalette::WindowText);
    case 8:
        return palette.color(QPalette::Text);
    case 0x0C:
    case 0x10:
        return palette.color(QPalette::Dark);
    case 2:
    case 0x0D:
    case 0x1D:
        return palette.color(QPalette::Highlight);
    case 9:
    case 0x0E:
        return palette.color(QPalette::HighlightedText);
    case 0:
    case 0x0F:
        return palette.color(QPalette::Button);
    case 0x11:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 0x12:
        return palette.color(QPalette::ButtonText);
    case 0x14:
        return palette.color(QPalette::Light);
    case 0x16:
        return palette.color(QPalette::Midlight);
    case 0x17:
        return palette.color(QPalette::ToolTipText);
    case 0x18:
        return palette.color(QPalette::ToolTipBase);
    case 0x1A:
        return palette.color(QPalette::Link);
    default:
        return palette.color(QPalette::Window);
    }
}

// Reads one channel off the hue circle: it rises from n1 to n2 in the first sixth, stays at n2
// until half, and falls back by two thirds. The hue is wrapped by one turn first.
int hueToRgb(int n1, int n2, int hue)
{
    if (hue < 0) {
        hue += kHlsMax;
    }
    if (hue > kHlsMax) {
        hue -= kHlsMax;
    }
    if (hue < kHlsMax / 6) {
        return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
    }
    if (hue < kHlsMax / 2) {
        return n2;
    }
    if (hue < kHlsMax * 2 / 3) {
        return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
    }
    return n1;
}

int toChannel(int value)
{
    // Rescales 0..240 to 0..255 with rounding, so 240 gives (61200 + 120) / 240 = 255.
    return std::clamp((value * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax);
}

} // namespace

QColor fromBgr(BgrColor value)
{
    // For example, clNone (0x1FFFFFFF) has high byte 0x1F and yields an invalid QColor, while
    // 0xF8EBE4 yields RGB(E4, EB, F8).
    const std::uint32_t high = value >> 24;
    if (high == 0xFF) {
        return systemColor(int(value & 0xFF));
    }
    if (high != 0) {
        return {};
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

BgrColor toBgr(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // System colours are not kept: a resolved palette colour comes back as its plain value.
    return BgrColor(rgb.red()) | (BgrColor(rgb.green()) << 8) | (BgrColor(rgb.blue()) << 16);
}

Hls rgbToHls(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const int r = rgb.red();
    const int g = rgb.green();
    const int b = rgb.blue();
    const int cMax = std::max({ r, g, b });
    const int cMin = std::min({ r, g, b });
    Hls hls;
    // For pure red (255, 0, 0): luminance (255 * 240 + 255) / 510 = 120, saturation 240, and with
    // gDelta = bDelta = 40 the hue is 0.
    hls.luminance = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // Greys have no hue; they take the fixed hue 160 so that equal greys compare equal.
    if (cMax == cMin) {
        hls.hue = kUndefinedHue;
        hls.saturation = 0;
        return hls;
    }
    const int range = cMax - cMin;
    if (hls.luminance <= kHlsMax / 2) {
        hls.saturation = (range * kHlsMax + (cMax + cMin) / 2) / (cMax + cMin);
    } else {
        const int rest = 2 * kRgbMax - cMax - cMin;
        hls.saturation = (range * kHlsMax + rest / 2) / rest;
    }
    const int rDelta = ((cMax - r) * (kHlsMax / 6) + range / 2) / range;
    const int gDelta = ((cMax - g) * (kHlsMax / 6) + range / 2) / range;
    const int bDelta = ((cMax - b) * (kHlsMax / 6) + range / 2) / range;
    if (r == cMax) {
        hls.hue = bDelta - gDelta;
    } else if (g == cMax) {
        hls.hue = kHlsMax / 3 + rDelta - bDelta;
    } else {
        hls.hue = kHlsMax * 2 / 3 + gDelta - rDelta;
    }
    if (hls.hue < 0) {
        hls.hue += kHlsMax;
    }
    if (hls.hue > kHlsMax) {
        hls.hue -= kHlsMax;
    }
    return hls;
}

QColor hlsToRgb(const Hls &hls)
{
    const int lum = std::clamp(hls.luminance, 0, kHlsMax);
    const int sat = std::clamp(hls.saturation, 0, kHlsMax);
    if (sat == 0) {
        const int grey = std::clamp(lum * kRgbMax / kHlsMax, 0, kRgbMax);
        return QColor(grey, grey, grey);
    }
    const int magic2 = lum <= kHlsMax / 2 ? (lum * (kHlsMax + sat) + kHlsMax / 2) / kHlsMax
                                          : lum + sat - (lum * sat + kHlsMax / 2) / kHlsMax;
    // For hue 0, luminance 120 and saturation 240: magic2 is 240 and magic1 is 0, so red samples
    // hue 80 (n2, 255), green samples 0 (0) and blue wraps to 160 (0).
    const int magic1 = 2 * lum - magic2;
    return QColor(toChannel(hueToRgb(magic1, magic2, hls.hue + kHlsMax / 3)),
        toChannel(hueToRgb(magic1, magic2, hls.hue)), toChannel(hueToRgb(magic1, magic2, hls.hue - kHlsMax / 3)));
}

QColor shadeColor(const QColor &color, int delta)
{
    Hls hls = rgbToHls(color);
    hls.luminance = std::clamp(hls.luminance + delta, 0, kHlsMax);
    QColor result = hlsToRgb(hls);
    // hlsToRgb always builds an opaque colour, so the input's alpha is put back.
    result.setAlpha(color.alpha());
    return result;
}

QColor shiftHueSaturation(const QColor &color, int hueDegrees, int saturationPercent)
{
    // Returns the colour unchanged, keeping its original spec.
    if (hueDegrees == 0 && saturationPercent == 0) {
        return color;
    }
    const QColor hsl = color.toHsl();
    int hue = hsl.hslHue();
    // Achromatic colours report hue -1, which is kept so that fromHsl keeps them grey. The double
    // modulo wraps both ways: 350 + 20 gives 10, and 10 - 30 gives 340.
    if (hue >= 0) {
        hue = ((hue + hueDegrees) % 360 + 360) % 360;
    }
    const int saturation = std::clamp(hsl.hslSaturation() * (100 + saturationPercent) / 100, 0, 255);
    return QColor::fromHsl(hue, saturation, hsl.lightness(), hsl.alpha()).toRgb();
}

} // namespace vimbrel::skin
