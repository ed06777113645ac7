/*
 * A proxy over Fusion that repaints buttons, check and radio indicators, progress bars and sliders
 * with the built-in skin's sections and glyphs, and passes every other element back to Fusion.
 * Each override turns the style option's flags into a skin state, either through stateOf or with
 * local rules. It looks up a section or glyph by name and paints it into the option's rect, and
 * may add an antialiased accent ring for focus or for the default button. Pixel metrics and
 * content sizes are enlarged so that these pieces and their rings fit. Message-box icons are
 * painted here at four sizes.
 */
#include "platform/skin/DarkStyle.h"

#include "platform/skin/Skin.h"
#include "platform/skin/Theme.h"
#include "platform/skin/Tones.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace vimbrel::skin {

namespace {

// The skin state a standard widget's option stands for.
int stateOf(const QStyleOption *option)
{
    // Disabled overrides every other flag. A checked State_On counts as down, so a checked toggle
    // button looks pressed, and hover plus press gives StateHotPressed.
    if (!(option->state & QStyle::State_Enabled)) {
        return StateDisabled;
    }
    const bool hot = option->state & QStyle::State_MouseOver;
    const bool down = option->state & (QStyle::State_Sunken | QStyle::State_On);
    if (hot && down) {
        return StateHotPressed;
    }
    return down ? StatePressed : (hot ? StateHot : StateNormal);
}

// Checked-ness is carried by the glyph name, not the state. Unlike stateOf, State_On is not
// treated as pressed here, and there is no hot-pressed state.
void drawIndicator(const QStyleOption *option, QPainter *painter, bool radio, bool focusRing)
{
    const Skin &skin = Skin::builtIn();
    const char *name = radio ? "RADIOUNCHECKED" : "BOXUNCHECKED";
    if (option->state & QStyle::State_On) {
        name = radio ? "RADIOCHECKED" : "BOXCHECKED";
    } else if (!radio && (option->state & QStyle::State_NoChange)) {
        name = "BOXGRAYED";
    }
    int state = StateNormal;
    if (!(option->state & QStyle::State_Enabled)) {
        state = StateDisabled;
    } else if (option->state & QStyle::State_Sunken) {
        state = StatePressed;
    } else if (option->state & QStyle::State_MouseOver) {
        state = StateHot;
    }
    skin.drawGlyph(*painter, skin.glyphIndex(QString::fromLatin1(name)), option->rect, state);
    if (focusRing && state != StateDisabled) {
        // The ring is centred on the size of glyph 0 inside the option rect. With a 22-pixel rect
        // and a 16-pixel glyph, the box starts 3 pixels in, and the ring sits 1.75 pixels outside
        // it.
        const QSize size = skin.glyphSize(0);
        const QRectF box(option->rect.left() + (option->rect.width() - size.width()) / 2,
            option->rect.top() + (option->rect.height() - size.height()) / 2, size.width(), size.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(QColor::fromRgb(tone::kAccentLight), 1.5));
        painter->setBrush(Qt::NoBrush);
        const QRectF ring = box.adjusted(-1.75, -1.75, 1.75, 1.75);
        radio ? painter->drawEllipse(ring) : painter->drawRoundedRect(ring, 4, 4);
        painter->restore();
    }
}

// A round or triangular badge with a white sign, at one pixel size.
QPixmap messageIcon(QStyle::StandardPixmap kind, int edge)
{
    // The pixmap starts transparent, so only the badge and its sign are opaque.
    QPixmap pixmap(edge, edge);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal e = edge;
    QColor fill = QColor::fromRgb(tone::kAccent);
    QString sign = QStringLiteral("i");
    if (kind == QStyle::SP_MessageBoxQuestion) {
        sign = QStringLiteral("?");
    } else if (kind == QStyle::SP_MessageBoxWarning) {
        fill = QColor(0xe8, 0xa3, 0x3d);
        sign = QStringLiteral("!");
    } else if (kind == QStyle::SP_MessageBoxCritical) {
        fill = QColor(0xd9, 0x4f, 0x45);
        sign = QStringLiteral("\u00d7");
    }
    // The gradient runs vertically from a lighter top to the plain fill.
    QLinearGradient gradient(0, 0, 0, e);
    gradient.setColorAt(0, fill.lighter(118));
    gradient.setColorAt(1, fill);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    QRectF signArea(0, 0, e, e);
    if (kind == QStyle::SP_MessageBoxWarning) {
        QPainterPath triangle;
        triangle.moveTo(e / 2, e * 0.06);
        triangle.lineTo(e * 0.97, e * 0.92);
        triangle.lineTo(e * 0.03, e * 0.92);
        triangle.closeSubpath();
        p.drawPath(triangle);
        // The sign is lowered into the triangle's wider lower body rather than centred on the
        // whole square.
        signArea = QRectF(0, e * 0.22, e, e * 0.7);
    } else {
        p.drawEllipse(QRectF(e * 0.04, e * 0.04, e * 0.92, e * 0.92));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(e * (kind == QStyle::SP_MessageBoxWarning ? 0.5 : 0.6)));
    p.setFont(font);
    p.setPen(kind == QStyle::SP_MessageBoxWarning ? QColor(0x1a, 0x1a, 0x1a) : QColor(Qt::white));
    p.drawText(signArea, Qt::AlignCenter, sign);
    return pixmap;
}

} // namespace

DarkStyle::DarkStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("VimbrelDark"));
}

QPalette DarkStyle::standardPalette() const
{
    return darkPalette();
}

void DarkStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const Skin &skin = Skin::builtIn();
    switch (element) {
    case PE_IndicatorCheckBox:
        drawIndicator(option, painter, false, option->state & State_HasFocus);
        return;
    case PE_IndicatorItemViewItemCheck:
        // Checks inside item views use the same glyphs, but never draw a focus ring.
        drawIndicator(option, painter, false, false);
        return;
    case PE_IndicatorRadioButton:
        drawIndicator(option, painter, true, option->state & State_HasFocus);
        return;
    case PE_PanelButtonCommand: {
        int state = stateOf(option);
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton);
        skin.paintSection(*painter, skin.sectionIndex(u"BUTTON"), option->rect, state);
        const bool focused = option->state & State_HasFocus;
        // When the button is both focused and default, the focus colour and pen win. The inset is
        // half the pen width, so the stroke stays inside the rect.
        if ((isDefault || focused) && state != StateDisabled) {
            // The default button carries a thin accent ring so Enter's target is plain to see; focus a firmer one.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            QColor ring = QColor::fromRgb(focused ? tone::kAccentLight : tone::kAccent);
            painter->setPen(QPen(ring, focused ? 1.5 : 1));
            painter->setBrush(Qt::NoBrush);
            const qreal inset = focused ? 0.75 : 0.5;
            painter->drawRoundedRect(QRectF(option->rect).adjusted(inset, inset, -inset, -inset), 3, 3);
            painter->restore();
        }
        return;
    }
    case PE_PanelButtonTool: {
        const int state = stateOf(option);
        const auto *toolButton = qobject_cast<const QToolButton *>(widget);
        // A null widget or a non-QToolButton skips this branch and is treated as a raised-on-hover
        // button.
        if (toolButton && !toolButton->autoRaise()) {
            // A standing tool button (a "..." beside a field) looks like a push button.
            skin.paintSection(*painter, skin.sectionIndex(u"BUTTON"), option->rect, state);
            return;
        }
        if (state == StateNormal || state == StateDisabled) {
            return; // raised-on-hover tool buttons sit flat on their bar until touched
        }
        // The section's flat fill is the bar's own colour (tool bars are a shade lighter than panels),
        // so only the plate shows.
        const bool onToolBar = widget && widget->parentWidget() && widget->parentWidget()->inherits("QToolBar");
        skin.paintSection(*painter, skin.sectionIndex(onToolBar ? u"TOOLBUTTON" : u"SPEEDBUTTON"), option->rect, state);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void DarkStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    // Busy bars (minimum >= maximum, such as 0..0) keep Fusion's own drawing. So do progress
    // elements other than the groove and contents, such as the label.
    const bool busy = bar && bar->minimum >= bar->maximum;
    if (!bar || busy || (element != CE_ProgressBarGroove && element != CE_ProgressBarContents)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Progress wears the same gauge and chunk as the custom controls, whatever window is active.
    const Skin &skin = Skin::builtIn();
    const bool enabled = option->state & State_Enabled;
    if (element == CE_ProgressBarGroove) {
        skin.paintSection(*painter, skin.sectionIndex(u"GAUGE"), option->rect, enabled ? StateNormal : StateDisabled);
        return;
    }
    const bool vertical = !(bar->state & State_Horizontal);
    const double fraction = std::clamp(
        double(qint64(bar->progress) - bar->minimum) / double(qint64(bar->maximum) - bar->minimum), 0.0, 1.0);
    const QRect inner = option->rect.adjusted(1, 1, -1, -1);
    QRect chunk = inner;
    if (vertical) {
        const int length = int(inner.height() * fraction + 0.5);
        // By default a vertical chunk grows up from the bottom; an inverted one grows down from
        // the top.
        bar->invertedAppearance ? chunk.setHeight(length) : chunk.setTop(inner.bottom() + 1 - length);
    } else {
        const int length = int(inner.width() * fraction + 0.5);
        // A horizontal chunk fills from the right when exactly one of inverted appearance and
        // right-to-left is set.
        const bool fromRight = bar->invertedAppearance != (bar->direction == Qt::RightToLeft);
        fromRight ? chunk.setLeft(inner.right() + 1 - length) : chunk.setWidth(length);
    }
    // Zero progress leaves an empty rect, so nothing is painted over the groove.
    if (!chunk.isEmpty()) {
        skin.paintSection(*painter, skin.sectionIndex(u"PROGRESSH"), chunk, enabled ? StateNormal : StateDisabled);
    }
}

void DarkStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_Slider || !slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const Skin &skin = Skin::builtIn();
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QRect groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QRect handle = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
    if (slider->subControls & SC_SliderTickmarks) {
        // Fusion gets a copy limited to tick marks, so it cannot paint its own groove or handle
        // under the skin's.
        QStyleOptionSlider ticks(*slider);
        ticks.subControls = SC_SliderTickmarks;
        QProxyStyle::drawComplexControl(control, &ticks, painter, widget);
    }
    if (slider->subControls & SC_SliderGroove) {
        constexpr int kTrack = 4;
        // A 4-pixel track is centred across the groove and inset by one pixel at each end; the
        // gauge frame is then painted one pixel wider all round.
        QRect track = horizontal
            ? QRect(groove.left() + 1, groove.center().y() - kTrack / 2 + 1, groove.width() - 2, kTrack)
            : QRect(groove.center().x() - kTrack / 2 + 1, groove.top() + 1, kTrack, groove.height() - 2);
        const bool enabled = slider->state & State_Enabled;
        skin.paintSection(
            *painter, skin.sectionIndex(u"GAUGE"), track.adjusted(-1, -1, 1, 1), enabled ? StateNormal : StateDisabled);
        QRect filled = track;
        // The filled part runs from the minimum end to the handle's centre: from the left for a
        // normal horizontal slider, and from the bottom for a normal vertical one.
        const bool fromStart = horizontal ? !slider->upsideDown : slider->upsideDown;
        if (horizontal) {
            fromStart ? filled.setRight(handle.center().x()) : filled.setLeft(handle.center().x());
        } else {
            fromStart ? filled.setBottom(handle.center().y()) : filled.setTop(handle.center().y());
        }
        skin.paintSection(*painter, skin.sectionIndex(u"PROGRESSH"), filled, enabled ? StateNormal : StateDisabled);
    }
    if (slider->subControls & SC_SliderHandle) {
        int state = stateOf(slider);
        if (state != StateDisabled) {
            // stateOf alone would light the handle whenever the pointer is anywhere on the slider.
            // Requiring the handle as the active sub-control limits hot and pressed to the handle
            // itself.
            const bool hot = (slider->activeSubControls & SC_SliderHandle) && (slider->state & State_MouseOver);
            const bool down = (slider->activeSubControls & SC_SliderHandle) && (slider->state & State_Sunken);
            state = down ? StatePressed : (hot ? StateHot : StateNormal);
        }
        // A 12 x 16 plate centred on the handle, standing across the track.
        const QPoint middle = handle.center();
        // These dimensions match PM_SliderLength (12) and PM_SliderControlThickness (16), so the
        // painted thumb fills the handle rect that Qt hit-tests.
        const QRect thumb = horizontal ? QRect(middle.x() - 5, middle.y() - 7, 12, 16)
                                       : QRect(middle.x() - 7, middle.y() - 5, 16, 12);
        skin.paintSection(*painter, skin.sectionIndex(u"TRACKBAR"), thumb, state);
        if (slider->state & State_HasFocus) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(QPen(QColor::fromRgb(tone::kAccentLight), 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(thumb).adjusted(0.75, 0.75, -0.75, -0.75), 2.5, 2.5);
            painter->restore();
        }
    }
}

int DarkStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        // With a 16-pixel glyph this gives 22, which leaves 3 pixels a side for the ring's
        // 1.75-pixel outset plus half of its 1.5-pixel pen.
        return Skin::builtIn().glyphSize(0).width() + 6; // room for the focus ring around the glyph
    case PM_SliderThickness:
        // This is thick enough for the 16-pixel thumb standing across the track.
        return 20;
    case PM_SliderLength:
        return 12;
    case PM_SliderControlThickness:
        return 16;
    case PM_HeaderDefaultSectionSizeVertical:
        return 24; // list rows: dense enough for long folders, roomy enough to read
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize DarkStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_ItemViewItem:
        // Every item row gains 4 pixels over Fusion's height.
        result.rheight() += 4;
        break;
    case CT_PushButton:
        // This is a minimum only: taller contents keep Fusion's height.
        result.setHeight(qMax(result.height(), 26));
        break;
    default:
        break;
    }
    return result;
}

QIcon DarkStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    switch (icon) {
    case SP_MessageBoxInformation:
    case SP_MessageBoxQuestion:
    case SP_MessageBoxWarning:
    case SP_MessageBoxCritical: {
        QIcon result;
        // Several sizes let QIcon pick the nearest pixmap instead of scaling a single one.
        for (const int edge : { 16, 32, 48, 64 }) {
            result.addPixmap(messageIcon(icon, edge));
        }
        return result;
    }
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

int DarkStyle::styleHint(
    StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
        // Dialog button boxes show text-only buttons.
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace vimbrel::skin
