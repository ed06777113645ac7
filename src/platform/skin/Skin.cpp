/*
 * Implements the built-in skin. The constructor fills a fixed table of named sections, each with a
 * shape, a base colour and two text colours, plus a list of glyph names. paintSection checks the
 * index and rect, then hands the section to a SectionPainter, which switches on the shape and then
 * on the state to choose shades, gradients, frames and accent lines, passing colours through the
 * control's colour shift. drawGlyph derives radio, checked and grayed from the glyph's name, not
 * its index, and drawCloseGlyph draws a cross in a fixed box. Name lookups are linear scans that
 * return kNoSection on a miss.
 */
#include "platform/skin/Skin.h"

#include "platform/skin/Colors.h"
#include "platform/skin/Tones.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace vimbrel::skin {

namespace {

// Both glyph boxes are square. The mark coordinates in drawGlyph and drawCloseGlyph are laid out
// inside 14-pixel edges.
constexpr int kGlyphEdge = 14;
constexpr int kCloseEdge = 14;

QColor rgb(QRgb value)
{
    return QColor::fromRgb(value);
}

QColor withAlpha(QRgb value, int alpha)
{
    QColor color = rgb(value);
    color.setAlpha(alpha);
    return color;
}

// Pressed and hot-pressed both count as down. This picks the inner accent ring of fields and the
// filled disc behind the close glyph.
bool isDown(int state)
{
    return state == StatePressed || state == StateHotPressed;
}

// Paints one section shape; every colour passes through the control's shift.
class SectionPainter {
public:
    // Holds a reference to the caller's painter, so a SectionPainter must not outlive the call.
    // paintSection builds a fresh one for each paint.
    SectionPainter(QPainter &painter, const QRect &rect, int state, ColorShift shift)
        : m_p(painter)
        , m_rect(rect)
        , m_state(state)
        , m_shift(shift)
    {
    }

    QColor c(const QColor &color) const
    {
        // A zero shift returns the colour unchanged, so unshifted controls skip the hue and
        // saturation conversion.
        return m_shift.isNull() ? color : shiftHueSaturation(color, m_shift.hue, m_shift.saturation);
    }

    // The half-pixel inset makes a 1-pixel antialiased outline land on whole pixels inside m_rect
    // instead of straddling its edge.
    QRectF inner() const { return QRectF(m_rect).adjusted(0.5, 0.5, -0.5, -0.5); }

    void fill(const QColor &color) { m_p.fillRect(m_rect, c(color)); }

    void vertical(const QColor &top, const QColor &bottom)
    {
        QLinearGradient gradient(m_rect.topLeft(), m_rect.bottomLeft());
        gradient.setColorAt(0, c(top));
        gradient.setColorAt(1, c(bottom));
        m_p.fillRect(m_rect, gradient);
    }

    // The brush is used as given. Callers pass c(...) or gradientBrush, both already shifted,
    // while the border is shifted here. An invalid border means no outline.
    void rounded(const QBrush &brush, const QColor &border, qreal radius)
    {
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_p.setPen(border.isValid() ? QPen(c(border), 1) : QPen(Qt::NoPen));
        m_p.setBrush(brush);
        m_p.drawRoundedRect(inner(), radius, radius);
    }

    QBrush gradientBrush(const QColor &top, const QColor &bottom) const
    {
        QLinearGradient gradient(m_rect.topLeft(), m_rect.bottomLeft());
        gradient.setColorAt(0, c(top));
        gradient.setColorAt(1, c(bottom));
        return gradient;
    }

    // Draws a translucent white line one pixel below the top, inset pixels in from each side;
    // button passes 3, matching its corner radius. Antialiasing is off so the line stays one crisp
    // pixel.
    void topHighlight(int alpha, qreal inset)
    {
        m_p.setRenderHint(QPainter::Antialiasing, false);
        m_p.setPen(QPen(withAlpha(0xffffff, alpha), 1));
        m_p.drawLine(
            QPointF(m_rect.left() + inset, m_rect.top() + 1), QPointF(m_rect.right() - inset, m_rect.top() + 1));
    }

    void paint(const Section &section)
    {
        // save and restore around the switch keep the pen, brush and render hints set by the shape
        // painters from reaching the caller's painter.
        m_p.save();
        switch (section.shape) {
        case SectionShape::Panel:
            panel(section.color);
            break;
        case SectionShape::Field:
            field(section.color, 2.5, true);
            break;
        case SectionShape::Well:
            // Well uses radius 0 and no lip, so neighbouring cells meet square-edged.
            field(section.color, 0, false);
            break;
        case SectionShape::Track:
            // Track corners are capped at half the height. A 4-pixel gauge gets radius 2 and stays
            // a pill instead of drawing overlapping corners.
            field(section.color, qMin(3.0, m_rect.height() / 2.0), true);
            break;
        case SectionShape::Button:
            button(section.color);
            break;
        case SectionShape::Tool:
            tool(section.color);
            break;
        case SectionShape::Item:
            item(section.color);
            break;
        case SectionShape::Header:
            header(section.color);
            break;
        case SectionShape::CheckArea:
            checkArea(section.color);
            break;
        case SectionShape::Chunk:
            chunk();
            break;
        case SectionShape::Thumb:
            thumb();
            break;
        case SectionShape::Divider:
            divider();
            break;
        }
        m_p.restore();
    }

private:
    // A normal panel darkens slightly from top to bottom, and hot-pressed adds a 2-pixel accent
    // bar down the left edge. Any state value outside 1 to 4 takes the default look.
    void panel(const QColor &base)
    {
        switch (m_state) {
        case StateHot:
            vertical(shadeColor(base, 8), shadeColor(base, 5));
            break;
        case StatePressed:
            vertical(shadeColor(base, -6), shadeColor(base, -4));
            break;
        case StateHotPressed:
            vertical(shadeColor(base, -2), shadeColor(base, 0));
            m_p.fillRect(QRect(m_rect.left(), m_rect.top(), 2, m_rect.height()), c(rgb(tone::kAccent)));
            break;
        case StateDisabled:
            fill(shadeColor(base, -3));
            break;
        default:
            vertical(shadeColor(base, 5), shadeColor(base, -1));
            break;
        }
        frame();
    }

    // A panel's 1-pixel frame, so panels read as shapes on a background of their own colour
    // (chips, thumbs, header bands); the top inner line catches a little light.
    void frame()
    {
        // The bevel lines sit one and two pixels inside the rect, so panels under 4 pixels each
        // way are left without frame or bevel.
        if (m_rect.width() < 4 || m_rect.height() < 4) {
            return;
        }
        QColor edge = rgb(0x181818);
        switch (m_state) {
        case StateHot:
            edge = rgb(0x4c4c4c);
            break;
        case StatePressed:
            edge = rgb(0x101010);
            break;
        case StateHotPressed:
            edge = rgb(tone::kAccentDeep);
            break;
        case StateDisabled:
            edge = rgb(0x222222);
            break;
        default:
            break;
        }
        m_p.setRenderHint(QPainter::Antialiasing, false);
        if (m_state == StateNormal || m_state == StateHot) {
            // A bevel: light along the top and left, so even a small panel (a slider thumb) stands out.
            m_p.setPen(QPen(withAlpha(0xffffff, m_state == StateHot ? 44 : 30), 1));
            m_p.drawLine(m_rect.left() + 1, m_rect.top() + 1, m_rect.right() - 1, m_rect.top() + 1);
            m_p.setPen(QPen(withAlpha(0xffffff, m_state == StateHot ? 22 : 14), 1));
            m_p.drawLine(m_rect.left() + 1, m_rect.top() + 2, m_rect.left() + 1, m_rect.bottom() - 1);
        }
        m_p.setPen(QPen(c(edge), 1));
        m_p.setBrush(Qt::NoBrush);
        // The -1 adjustment is needed because a 1-pixel pen on an integer rect, without
        // antialiasing, draws the right and bottom edges one pixel beyond the width and height.
        m_p.drawRect(m_rect.adjusted(0, 0, -1, -1));
    }

    void field(const QColor &base, qreal radius, bool lip)
    {
        // Field, Well and Track differ only in radius and lip: 2.5 with a lip, 0 without, and up
        // to 3 with a lip. Down states take an accent border.
        QColor border = rgb(tone::kBorder);
        QColor background = base;
        switch (m_state) {
        case StateHot:
            border = rgb(0x5a5a5a);
            break;
        case StatePressed:
            border = rgb(tone::kAccent);
            break;
        case StateHotPressed:
            border = rgb(tone::kAccentLight);
            background = shadeColor(base, 4);
            break;
        case StateDisabled:
            border = rgb(0x262626);
            background = shadeColor(base, 6);
            break;
        default:
            break;
        }
        rounded(c(background), border, radius);
        // Only normal-state fields taller than 6 pixels get the lip.
        if (lip && m_state == StateNormal && m_rect.height() > 6) {
            // A faint lower lip makes the field read as sunk into the panel.
            m_p.setRenderHint(QPainter::Antialiasing, false);
            m_p.setPen(QPen(withAlpha(0xffffff, 18), 1));
            m_p.drawLine(m_rect.left() + 2, m_rect.bottom(), m_rect.right() - 2, m_rect.bottom());
        }
        // Down fields larger than 6 pixels each way get a second, translucent accent ring one
        // pixel inside the border. Its radius is one less to follow the outer curve, floored at 0
        // for Well.
        if (isDown(m_state) && m_rect.height() > 6 && m_rect.width() > 6) {
            m_p.setRenderHint(QPainter::Antialiasing, true);
            m_p.setPen(QPen(withAlpha(tone::kAccent, 70), 1));
            m_p.setBrush(Qt::NoBrush);
            const qreal innerRadius = qMax(0.0, radius - 1);
            m_p.drawRoundedRect(inner().adjusted(1, 1, -1, -1), innerRadius, innerRadius);
        }
    }

    void button(const QColor &base)
    {
        // Every state uses corner radius 3. Only normal and hot get the top highlight, hot the
        // brighter of the two, 34 against 24.
        switch (m_state) {
        case StateHot:
            rounded(gradientBrush(shadeColor(base, 16), shadeColor(base, 8)), rgb(tone::kBorder), 3);
            topHighlight(34, 3);
            break;
        case StatePressed:
            rounded(gradientBrush(shadeColor(base, -12), shadeColor(base, -6)), rgb(0x0c0c0c), 3);
            break;
        case StateHotPressed:
            rounded(gradientBrush(shadeColor(base, -8), shadeColor(base, -2)), rgb(tone::kAccent), 3);
            break;
        case StateDisabled:
            rounded(c(shadeColor(base, -8)), rgb(0x222222), 3);
            break;
        default:
            rounded(gradientBrush(shadeColor(base, 8), shadeColor(base, 0)), rgb(tone::kBorder), 3);
            topHighlight(24, 3);
            break;
        }
    }

    void tool(const QColor &base)
    {
        // The flat base is filled first, so the rounded state plate sits on the section colour.
        // The normal state is just this fill.
        fill(base);
        switch (m_state) {
        case StateHot:
            rounded(c(rgb(tone::kHover)), rgb(0x4e4e4e), 3);
            break;
        case StatePressed:
            rounded(c(withAlpha(tone::kAccent, 70)), withAlpha(tone::kAccent, 170), 3);
            break;
        case StateHotPressed:
            rounded(c(withAlpha(tone::kAccent, 110)), rgb(tone::kAccentLight), 3);
            break;
        case StateDisabled:
            fill(shadeColor(base, -3));
            break;
        default:
            break;
        }
    }

    void item(const QColor &base)
    {
        // Pressed and hot-pressed ignore the base and use fixed accent colours, which still pass
        // through the shift.
        switch (m_state) {
        case StateHot:
            fill(shadeColor(base, 12));
            break;
        case StatePressed:
            fill(rgb(tone::kAccentDeep));
            break;
        case StateHotPressed:
            vertical(rgb(tone::kAccent), rgb(tone::kAccentDeep));
            break;
        case StateDisabled:
            fill(shadeColor(base, -2));
            break;
        default:
            fill(base);
            break;
        }
    }

    void header(const QColor &base)
    {
        switch (m_state) {
        case StateHot:
            vertical(shadeColor(base, 12), shadeColor(base, 6));
            break;
        case StatePressed:
        case StateHotPressed:
            vertical(shadeColor(base, -8), shadeColor(base, -4));
            break;
        case StateDisabled:
            fill(shadeColor(base, -4));
            break;
        default:
            vertical(shadeColor(base, 5), shadeColor(base, -2));
            break;
        }
        // Every state also draws a bottom border and a short right-edge separator inset 4 pixels
        // top and bottom. A faint top highlight is added unless the header is down, and a 2-pixel
        // accent underline when it is hot-pressed.
        m_p.setPen(QPen(c(rgb(tone::kBorder)), 1));
        m_p.drawLine(m_rect.bottomLeft(), m_rect.bottomRight());
        m_p.setPen(QPen(c(rgb(0x202020)), 1));
        m_p.drawLine(m_rect.topRight() + QPoint(0, 4), m_rect.bottomRight() - QPoint(0, 4));
        if (m_state != StatePressed && m_state != StateHotPressed) {
            m_p.setPen(QPen(withAlpha(0xffffff, 16), 1));
            m_p.drawLine(m_rect.topLeft(), m_rect.topRight());
        }
        if (m_state == StateHotPressed) {
            m_p.fillRect(QRect(m_rect.left(), m_rect.bottom() - 1, m_rect.width(), 2), c(rgb(tone::kAccent)));
        }
    }

    void checkArea(const QColor &base)
    {
        switch (m_state) {
        case StateHot:
            fill(base);
            // rounded takes an invalid QColor as no outline, so hot and pressed get borderless
            // plates. Only hot-pressed is outlined, in accent.
            rounded(c(shadeColor(base, 8)), QColor(), 3);
            break;
        case StatePressed:
            fill(base);
            rounded(c(shadeColor(base, -6)), QColor(), 3);
            break;
        case StateHotPressed:
            fill(base);
            rounded(c(shadeColor(base, 4)), withAlpha(tone::kAccent, 160), 3);
            break;
        case StateDisabled:
            fill(shadeColor(base, -3));
            break;
        default:
            fill(base);
            break;
        }
    }

    // Gradient plates whose five states are fixed colour pairs: progress chunks and slider thumbs.
    struct Plate {
        QRgb top;
        QRgb bottom;
    };
    using PlateStates = std::array<Plate, 5>;

    void plate(const PlateStates &states, const QColor &border, qreal radius)
    {
        // qBound clamps the state to 0 to 4, following SectionState order. A state of 7 uses the
        // disabled pair at index 4, and -1 uses the normal pair.
        const Plate &pair = states.at(std::size_t(qBound(0, m_state, 4)));
        // Only the exact disabled state swaps a valid border for a dim one. chunk passes no border
        // and so stays unoutlined.
        rounded(gradientBrush(rgb(pair.top), rgb(pair.bottom)),
            m_state == StateDisabled && border.isValid() ? rgb(0x222222) : border, radius);
    }

    void chunk()
    {
        // One colour pair per state, in SectionState order: normal, hot, pressed, hot-pressed and
        // disabled.
        static constexpr PlateStates states { { { 0x4b98ea, tone::kAccentDeep }, { 0x5aa6f2, 0x3483dc },
            { tone::kAccentDeep, 0x1f4f8a }, { tone::kAccentLight, tone::kAccent }, { 0x5a5a5a, 0x4a4a4a } } };
        // The radius is capped at half the height, as for Track, so thin progress bars keep round
        // ends.
        plate(states, QColor(), qMin(2.5, m_rect.height() / 2.0));
    }

    void thumb()
    {
        static constexpr PlateStates states { { { 0xd2d2d2, 0xa6a6a6 }, { 0xf0f0f0, 0xc4c4c4 },
            { tone::kAccentLight, tone::kAccent }, { 0x9ccaff, tone::kAccentLight }, { 0x555555, 0x4a4a4a } } };
        plate(states, rgb(0x0e0e0e), 2.5);
    }

    void divider()
    {
        // Draws a two-pixel groove, a dark line then a light one, along the rect's longer side.
        // The state changes only the colours.
        QColor dark = rgb(0x161616);
        QColor light = rgb(0x454545);
        switch (m_state) {
        case StateHot:
            light = rgb(0x5e5e5e);
            break;
        case StatePressed:
            light = rgb(tone::kAccentDeep);
            break;
        case StateHotPressed:
            light = rgb(tone::kAccent);
            break;
        case StateDisabled:
            dark = rgb(0x222222);
            light = rgb(0x303030);
            break;
        default:
            break;
        }
        // A square rect counts as horizontal. A 100 by 6 rect at top 0 gives middle 3, so the dark
        // row is y 2 and the light row y 3.
        const bool across = m_rect.width() >= m_rect.height();
        const int middle = across ? m_rect.top() + m_rect.height() / 2 : m_rect.left() + m_rect.width() / 2;
        if (across) {
            m_p.fillRect(QRect(m_rect.left(), middle - 1, m_rect.width(), 1), c(dark));
            m_p.fillRect(QRect(m_rect.left(), middle, m_rect.width(), 1), c(light));
        } else {
            m_p.fillRect(QRect(middle - 1, m_rect.top(), 1, m_rect.height()), c(dark));
            m_p.fillRect(QRect(middle, m_rect.top(), 1, m_rect.height()), c(light));
        }
    }

    QPainter &m_p;
    QRect m_rect;
    int m_state;
    ColorShift m_shift;
};

} // namespace

// Table order fixes the indices that sectionIndex returns. DIVIDERV and DIVIDERH share one shape,
// and divider() picks the orientation from the rect, not the name.
Skin::Skin()
    : m_name(QString::fromLatin1(kBuiltInSkinName))
{
    const auto add = [this](const char *name, SectionShape shape, QRgb color, QRgb text, QRgb hotText) {
        m_sections.push_back({ QString::fromLatin1(name), shape, rgb(color), rgb(text), rgb(hotText) });
    };
    add("PANEL", SectionShape::Panel, tone::kCard, tone::kText, tone::kTextBright);
    add("EDIT", SectionShape::Field, tone::kField, tone::kText, tone::kTextBright);
    add("ALPHAEDIT", SectionShape::Well, tone::kField, tone::kText, tone::kTextBright);
    add("BUTTON", SectionShape::Button, tone::kRaised, 0xe6e6e6, tone::kTextBright);
    add("SPEEDBUTTON", SectionShape::Tool, tone::kPanel, 0xcfcfcf, tone::kTextBright);
    add("TOOLBUTTON", SectionShape::Tool, tone::kPanelHigh, 0xcfcfcf, tone::kTextBright);
    add("MENUITEM", SectionShape::Item, 0x262626, tone::kText, tone::kTextBright);
    add("COLHEADER", SectionShape::Header, tone::kPanelHigh, 0xc4c4c4, tone::kTextBright);
    add("CHECKBOX", SectionShape::CheckArea, tone::kPanel, tone::kText, tone::kTextBright);
    add("GAUGE", SectionShape::Track, tone::kField, tone::kText, tone::kTextBright);
    add("PROGRESSH", SectionShape::Chunk, tone::kAccent, tone::kTextBright, tone::kTextBright);
    add("TRACKBAR", SectionShape::Thumb, 0xbcbcbc, 0x1a1a1a, 0x000000);
    add("DIVIDERV", SectionShape::Divider, tone::kLine, tone::kText, tone::kTextBright);
    add("DIVIDERH", SectionShape::Divider, tone::kLine, tone::kText, tone::kTextBright);
    // List order fixes the glyph indices. drawGlyph reads each glyph's look from its name, so
    // renaming an entry changes how it draws.
    m_glyphs = { QStringLiteral("BOXCHECKED"), QStringLiteral("BOXUNCHECKED"), QStringLiteral("BOXGRAYED"),
        QStringLiteral("RADIOCHECKED"), QStringLiteral("RADIOUNCHECKED") };
}

const Skin &Skin::builtIn()
{
    // A function-local static is built on the first call, once even when first calls come from
    // several threads, by the C++ rules.
    static const Skin skin;
    return skin;
}

// Exact, case-sensitive comparison in table order; the table holds no duplicate names.
int Skin::sectionIndex(QStringView name) const
{
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name == name) {
            return int(i);
        }
    }
    return kNoSection;
}

void Skin::paintSection(QPainter &painter, int index, const QRect &rect, int state, ColorShift shift) const
{
    // A bad index or an empty rect paints nothing. section() uses at(), so an index that passed
    // this check cannot go out of range.
    if (index < 0 || index >= sectionCount() || rect.isEmpty()) {
        return;
    }
    SectionPainter(painter, rect, state, shift).paint(section(index));
}

// An invalid index falls back to the default text colour rather than an invalid QColor. Disabled
// overrides the section. Every state other than normal, out-of-range values included, takes
// hotTextColor.
QColor Skin::textColor(int index, int state) const
{
    if (index < 0 || index >= sectionCount()) {
        return rgb(tone::kText);
    }
    if (state == StateDisabled) {
        return rgb(tone::kTextOff);
    }
    return state == StateNormal ? section(index).textColor : section(index).hotTextColor;
}

int Skin::glyphIndex(QStringView name) const
{
    for (std::size_t i = 0; i < m_glyphs.size(); ++i) {
        if (m_glyphs[i] == name) {
            return int(i);
        }
    }
    return kNoSection;
}

QSize Skin::glyphSize(int index) const
{
    // Every valid glyph is 14 by 14; an invalid index gives an empty QSize.
    if (index < 0 || index >= int(m_glyphs.size())) {
        return {};
    }
    return { kGlyphEdge, kGlyphEdge };
}

void Skin::drawGlyph(QPainter &painter, int index, const QRect &rect, int state, ColorShift shift) const
{
    if (index < 0 || index >= int(m_glyphs.size())) {
        return;
    }
    const QString &name = m_glyphs[std::size_t(index)];
    const bool radio = name.startsWith(QLatin1String("RADIO"));
    // UNCHECKED also ends with CHECKED, so it is excluded explicitly: BOXUNCHECKED gives false and
    // RADIOCHECKED gives true.
    const bool checked = name.endsWith(QLatin1String("CHECKED")) && !name.endsWith(QLatin1String("UNCHECKED"));
    const bool grayed = name == QLatin1String("BOXGRAYED");
    // Grayed counts as marked, so BOXGRAYED gets the accent fill of a checked box but a dash
    // instead of a tick.
    const bool marked = checked || grayed;
    const auto c = [&](const QColor &color) {
        return shift.isNull() ? color : shiftHueSaturation(color, shift.hue, shift.saturation);
    };

    QColor fill = rgb(tone::kField);
    QColor border = rgb(0x5c5c5c);
    QColor mark = rgb(tone::kTextBright);
    if (marked) {
        fill = rgb(tone::kAccent);
        border = rgb(tone::kAccentDeep);
    }
    // The state overrides the fill and border chosen above. The mark colour is used later without
    // the shift.
    switch (state) {
    case StateHot:
        fill = marked ? rgb(tone::kAccentLight) : rgb(0x242424);
        border = marked ? rgb(tone::kAccent) : rgb(0x8a8a8a);
        break;
    case StatePressed:
    case StateHotPressed:
        fill = marked ? rgb(tone::kAccentDeep) : rgb(0x121212);
        border = rgb(tone::kAccent);
        break;
    case StateDisabled:
        fill = marked ? rgb(0x474747) : rgb(0x222222);
        border = rgb(0x3a3a3a);
        mark = rgb(0x8a8a8a);
        break;
    default:
        break;
    }

    // Centres the box. A 20 by 20 rect at the origin gives a box at 3,3; a 10-pixel rect gives an
    // offset of -2, so the box overhangs it by 2 on each side.
    const QRect box(rect.left() + (rect.width() - kGlyphEdge) / 2, rect.top() + (rect.height() - kGlyphEdge) / 2,
        kGlyphEdge, kGlyphEdge);
    const QRectF frame = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(c(border), 1));
    painter.setBrush(c(fill));
    if (radio) {
        painter.drawEllipse(frame);
        if (checked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark);
            painter.drawEllipse(QRectF(box).center(), 2.6, 2.6);
        }
    } else {
        painter.drawRoundedRect(frame, 2.5, 2.5);
        painter.setPen(QPen(mark, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QPointF o = box.topLeft();
        if (grayed) {
            // The dash sits on y 7, the middle row of the 14-pixel box; the tick below is a
            // two-segment path.
            painter.drawLine(o + QPointF(3.8, 7.0), o + QPointF(10.2, 7.0));
        } else if (checked) {
            QPainterPath path(o + QPointF(3.6, 7.2));
            path.lineTo(o + QPointF(6.0, 9.6));
            path.lineTo(o + QPointF(10.5, 4.6));
            painter.drawPath(path);
        }
    }
    painter.restore();
}

QSize Skin::closeGlyphSize() const
{
    return { kCloseEdge, kCloseEdge };
}

void Skin::drawCloseGlyph(QPainter &painter, const QRect &rect, int state) const
{
    // Hot puts a faint white disc behind the cross, and pressed or hot-pressed an accent disc;
    // either turns the cross bright. This glyph takes no colour shift.
    const QRect box(rect.left() + (rect.width() - kCloseEdge) / 2, rect.top() + (rect.height() - kCloseEdge) / 2,
        kCloseEdge, kCloseEdge);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor cross = rgb(0xa0a0a0);
    if (state == StateHot || isDown(state)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown(state) ? rgb(tone::kAccentDeep) : withAlpha(0xffffff, 46));
        painter.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
        cross = rgb(tone::kTextBright);
    } else if (state == StateDisabled) {
        cross = rgb(0x555555);
    }
    painter.setPen(QPen(cross, 1.5, Qt::SolidLine, Qt::RoundCap));
    const QPointF o = box.topLeft();
    // Both strokes run from 4.5 to 9.5, leaving a 4.5-pixel margin on every side of the 14-pixel
    // box.
    painter.drawLine(o + QPointF(4.5, 4.5), o + QPointF(9.5, 9.5));
    painter.drawLine(o + QPointF(9.5, 4.5), o + QPointF(4.5, 9.5));
    painter.restore();
}

} // namespace vimbrel::skin
