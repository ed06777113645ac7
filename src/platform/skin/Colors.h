#pragma once

// Colour values as the windows write them ($BBGGRR), and the HLS shade helpers they compute with.
// Needs only QtGui: usable by Widgets-free targets.

#include <QColor>

#include <cstdint>

namespace vimbrel::skin {

// A colour as the windows write it: $BBGGRR with red in the low byte, or a system colour
// (high byte 0xFF, low byte the system colour number) resolved against the application palette.
using BgrColor = std::uint32_t;

inline constexpr BgrColor clBlack = 0x000000;
inline constexpr BgrColor clMaroon = 0x000080;
inline constexpr BgrColor clGreen = 0x008000;
inline constexpr BgrColor clOlive = 0x008080;
inline constexpr BgrColor clNavy = 0x800000;
inline constexpr BgrColor clPurple = 0x800080;
inline constexpr BgrColor clTeal = 0x808000;
inline constexpr BgrColor clGray = 0x808080;
inline constexpr BgrColor clSilver = 0xC0C0C0;
inline constexpr BgrColor clRed = 0x0000FF;
inline constexpr BgrColor clLime = 0x00FF00;
inline constexpr BgrColor clYellow = 0x00FFFF;
inline constexpr BgrColor clBlue = 0xFF0000;
inline constexpr BgrColor clFuchsia = 0xFF00FF;
inline constexpr BgrColor clAqua = 0xFFFF00;
inline constexpr BgrColor clWhite = 0xFFFFFF;
// No colour: fromBgr gives an invalid QColor.
inline constexpr BgrColor clNone = 0x1FFFFFFF;

inline constexpr BgrColor clScrollBar = 0xFF000000;
inline constexpr BgrColor clBackground = 0xFF000001;
inline constexpr BgrColor clActiveCaption = 0xFF000002;
inline constexpr BgrColor clMenu = 0xFF000004;
inline constexpr BgrColor clWindow = 0xFF000005;
inline constexpr BgrColor clWindowFrame = 0xFF000006;
inline constexpr BgrColor clMenuText = 0xFF000007;
inline constexpr BgrColor clWindowText = 0xFF000008;
inline constexpr BgrColor clCaptionText = 0xFF000009;
inline constexpr BgrColor clAppWorkSpace = 0xFF00000C;
inline constexpr BgrColor clHighlight = 0xFF00000D;
inline constexpr BgrColor clHighlightText = 0xFF00000E;
inline constexpr BgrColor clBtnFace = 0xFF00000F;
inline constexpr BgrColor clBtnShadow = 0xFF000010;
inline constexpr BgrColor clGrayText = 0xFF000011;
inline constexpr BgrColor clBtnText = 0xFF000012;
inline constexpr BgrColor clBtnHighlight = 0xFF000014;
inline constexpr BgrColor cl3DDkShadow = 0xFF000015;
inline constexpr BgrColor cl3DLight = 0xFF000016;
inline constexpr BgrColor clInfoText = 0xFF000017;
inline constexpr BgrColor clInfoBk = 0xFF000018;
inline constexpr BgrColor clHotLight = 0xFF00001A;
inline constexpr BgrColor clMenuHighlight = 0xFF00001D;
inline constexpr BgrColor clMenuBar = 0xFF00001E;

// $F8EBE4 gives RGB(E4, EB, F8). A system colour takes its value from the application palette
// (clWindow the base colour, clBtnFace the button colour, clHighlight the selection ...); system colours
// are read on the main thread, plain values anywhere.
QColor fromBgr(BgrColor value);

// The $BBGGRR value of a colour (alpha dropped).
BgrColor toBgr(const QColor &color);

// Hue, luminance and saturation on the 0..240 scale of the shade helpers; hue 160 for greys.
struct Hls {
    int hue = 0;
    int luminance = 0;
    int saturation = 0;
    friend bool operator==(const Hls &, const Hls &) = default;
};

inline constexpr int kHlsMax = 240;

Hls rgbToHls(const QColor &color);
QColor hlsToRgb(const Hls &hls);

// The colour with its luminance moved by delta on the 0..240 scale (clamped); negative gives the
// darker "shadow" shade, positive the lighter one.
QColor shadeColor(const QColor &color, int delta);

// A control's hue and saturation shift: hue turned by degrees, saturation scaled by
// (100 + percent) / 100 (so -100 greys the colour); alpha kept.
QColor shiftHueSaturation(const QColor &color, int hueDegrees, int saturationPercent);

} // namespace vimbrel::skin
