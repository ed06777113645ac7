#pragma once

// The dark skin as the standard widgets see it: a palette for DarkStyle (Fusion-based), a small style sheet
// for what the palette cannot reach, and the font substitutions of the font names the windows use.

#include <QPalette>
#include <QString>

namespace vimbrel::skin {

QPalette darkPalette();
QString darkStyleSheet();

// Tahoma, Arial and Times New Roman as the windows name them become DejaVu Sans,
// Liberation Sans and Liberation Serif. Idempotent; main thread.
void installFontSubstitutions();

} // namespace vimbrel::skin
