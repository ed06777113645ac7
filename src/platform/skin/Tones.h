#pragma once

// The dark skin's colours in one place, shared by the sections, the palette and the style sheet.

#include <QRgb>

namespace vimbrel::skin::tone {

inline constexpr QRgb kBackdrop = 0x1c1c1c; // behind pictures: grid, trees, lists
inline constexpr QRgb kField = 0x191919; // edit fields
inline constexpr QRgb kPanel = 0x2a2a2a; // windows and panels
inline constexpr QRgb kPanelHigh = 0x323232; // headers, tool strips
inline constexpr QRgb kCard = 0x353535; // skinned panels: a shade above the window they sit on
inline constexpr QRgb kRaised = 0x3a3a3a; // buttons
inline constexpr QRgb kHover = 0x444444;
inline constexpr QRgb kBorder = 0x131313;
inline constexpr QRgb kLine = 0x3c3c3c; // separators on panels
inline constexpr QRgb kText = 0xdadada;
inline constexpr QRgb kTextBright = 0xffffff;
inline constexpr QRgb kTextDim = 0x9a9a9a;
inline constexpr QRgb kTextOff = 0x646464;
inline constexpr QRgb kAccent = 0x3d8ee6; // the one accent: selection, focus, progress
inline constexpr QRgb kAccentDeep = 0x2a66b0;
inline constexpr QRgb kAccentLight = 0x6aaef5;

} // namespace vimbrel::skin::tone
