#pragma once

// The platform theme's drawing, which the custom controls use when no skin is active: section-like
// backgrounds and the small glyphs, drawn by the widget's (else the application's) QStyle.

#include <QRect>
#include <QStringView>

class QPainter;
class QWidget;

namespace vimbrel::skin {

// "BUTTON" as a push button, "EDIT" as an edit field, "GAUGE" as a progress bar's groove, "PROGRESSH" as its
// chunk, any other name as a tab; state 0 normal, 1 hot, 2 pressed, 3 hot and pressed, 4 disabled.
void paintThemeElement(
    QPainter &painter, QStringView name, const QRect &rect, int state, const QWidget *widget = nullptr);

// "TRACKBAR" as a slider thumb pointing down (up when upward), "RADIOCHECKED" and "RADIOUNCHECKED" as radio
// buttons, "BOXCHECKED" as a ticked box, "BOXGRAYED" as a partly ticked one, any other name as an empty box.
void drawThemeGlyph(QPainter &painter, QStringView name, const QRect &rect, int state, bool upward = false,
    const QWidget *widget = nullptr);

} // namespace vimbrel::skin
