/*
 * Maps a section or glyph name and one of the skin's integer states onto a QStyleOption and a
 * QStyle drawing call. With no skin active, a control can then draw the same shapes through the
 * platform style. setState is shared by every branch: it takes the palette from the widget (or the
 * application when no widget is given), then rebuilds the state flags from the integer state
 * alone.
 */
#include "platform/skin/ThemePainting.h"

#include "platform/skin/Skin.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace vimbrel::skin {

namespace {

QStyle *styleFor(const QWidget *widget)
{
    return widget ? widget->style() : QApplication::style();
}

void setState(QStyleOption &option, int state, const QRect &rect, const QWidget *widget)
{
    if (widget) {
        option.initFrom(widget);
    } else {
        option.palette = QApplication::palette();
    }
    option.rect = rect;
    // The widget's own flags from initFrom are discarded, so the result depends only on state.
    // StateHotPressed gives Enabled, Active, MouseOver and Sunken; StateDisabled gives no flag at
    // all.
    option.state = QStyle::State_None;
    if (state != StateDisabled) {
        option.state |= QStyle::State_Enabled | QStyle::State_Active;
    }
    if (state == StateHot || state == StateHotPressed) {
        option.state |= QStyle::State_MouseOver;
    }
    if (state == StatePressed || state == StateHotPressed) {
        option.state |= QStyle::State_Sunken;
    }
}

} // namespace

void paintThemeElement(QPainter &painter, QStringView name, const QRect &rect, int state, const QWidget *widget)
{
    QStyle *style = styleFor(widget);
    if (name == u"BUTTON") {
        QStyleOptionButton option;
        setState(option, state, rect, widget);
        // A button that is not pressed is drawn raised, so Sunken and Raised are never set
        // together.
        if (!(option.state & QStyle::State_Sunken)) {
            option.state |= QStyle::State_Raised;
        }
        style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, widget);
    } else if (name == u"EDIT") {
        QStyleOptionFrame option;
        setState(option, state, rect, widget);
        option.lineWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, widget);
        option.state |= QStyle::State_Sunken;
        style->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, widget);
    } else if (name == u"GAUGE" || name == u"PROGRESSH") {
        QStyleOptionProgressBar option;
        setState(option, state, rect, widget);
        option.state |= QStyle::State_Horizontal;
        option.minimum = 0;
        option.maximum = 100;
        // With progress equal to maximum the contents fill the whole rect, so PROGRESSH paints a
        // full-width chunk.
        option.progress = 100;
        style->drawControl(name == u"GAUGE" ? QStyle::CE_ProgressBarGroove : QStyle::CE_ProgressBarContents, &option,
            &painter, widget);
    } else {
        QStyleOptionTab option;
        setState(option, state, rect, widget);
        option.shape = QTabBar::RoundedNorth;
        option.position = QStyleOptionTab::OnlyOneTab;
        // Pressed states draw the tab as the selected one.
        if (state == StatePressed || state == StateHotPressed) {
            option.state |= QStyle::State_Selected;
        }
        style->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, widget);
    }
}

void drawThemeGlyph(
    QPainter &painter, QStringView name, const QRect &rect, int state, bool upward, const QWidget *widget)
{
    QStyle *style = styleFor(widget);
    if (name == u"TRACKBAR") {
        QStyleOptionSlider option;
        setState(option, state, rect, widget);
        option.orientation = Qt::Horizontal;
        option.tickPosition = upward ? QSlider::TicksAbove : QSlider::TicksBelow;
        option.subControls = QStyle::SC_SliderHandle;
        // Any state other than normal marks the handle as the active sub-control, which styles use
        // for their hover and press looks.
        option.activeSubControls = state == StateNormal ? QStyle::SC_None : QStyle::SC_SliderHandle;
        option.minimum = 0;
        // A 0..0 range leaves the handle only one position. Since only the handle sub-control is
        // requested, no groove or ticks are drawn.
        option.maximum = 0;
        option.sliderPosition = 0;
        option.sliderValue = 0;
        style->drawComplexControl(QStyle::CC_Slider, &option, &painter, widget);
        return;
    }
    QStyleOptionButton option;
    setState(option, state, rect, widget);
    // Any name starting with RADIO draws a radio button, so RADIOUNCHECKED reaches State_Off
    // below.
    const bool radio = name.startsWith(u"RADIO");
    if (name == u"RADIOCHECKED" || name == u"BOXCHECKED") {
        option.state |= QStyle::State_On;
    } else if (name == u"BOXGRAYED") {
        option.state |= QStyle::State_NoChange;
    } else {
        option.state |= QStyle::State_Off;
    }
    style->drawPrimitive(
        radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
}

} // namespace vimbrel::skin
