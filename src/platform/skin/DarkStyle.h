#pragma once

#include <QProxyStyle>

namespace vimbrel::skin {

// Fusion with the dark skin's own pieces where Fusion's differ from the custom controls: push and tool
// buttons, check and radio indicators (the skin's glyphs), slider grooves and thumbs, roomier item rows.
// Everything else is Fusion under the dark palette. Owned by QApplication once set.
class DarkStyle : public QProxyStyle {
    Q_OBJECT
public:
    DarkStyle();

    // The dark palette, so a widget asking its style for the standard colours gets the skin's.
    QPalette standardPalette() const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
        const QWidget *widget = nullptr) const override;
    // Message box icons drawn for the dark skin: accent information and question marks, amber warning, red error.
    QIcon standardIcon(
        StandardPixmap icon, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace vimbrel::skin
