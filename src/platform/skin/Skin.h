#pragma once

// The built-in look "VimbrelSkin2 (internal)": named sections painted in four states, their colours,
// and the check, radio and close glyphs of its global section. Needs only QtGui.

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringView>

#include <vector>

class QPainter;

namespace vimbrel::skin {

// States a section or glyph is painted in. 0 to 3 are those the custom controls pass
// (3 = hot and pressed/selected at once); a disabled control asks for StateDisabled.
enum SectionState : int {
    StateNormal = 0,
    StateHot = 1,
    StatePressed = 2,
    StateHotPressed = 3,
    StateDisabled = 4,
};

// A control's colour shift: hue turned by degrees, saturation changed by percent (-100 greys it).
struct ColorShift {
    int hue = 0;
    int saturation = 0;
    bool isNull() const { return hue == 0 && saturation == 0; }
};

// How a section is drawn; several names may share a shape.
// Field is a rounded edit box, Well a square-edged one that tiles into grids and lists.
enum class SectionShape { Panel, Field, Well, Button, Tool, Item, Header, CheckArea, Track, Chunk, Thumb, Divider };

struct Section {
    QString name;
    SectionShape shape;
    QColor color; // background in the normal state: what a skinned control takes as its Color
    QColor textColor; // first text colour: normal state
    QColor hotTextColor; // second text colour: hot, pressed or selected
};

inline constexpr int kNoSection = -1;

// Immutable description of one skin; the program has exactly one, builtIn(). Painting with it into a
// QImage is safe from any thread.
class Skin {
public:
    static const Skin &builtIn();

    QString name() const { return m_name; }

    // Index of a section by its name (exact, upper case as the controls write it), kNoSection when the skin lacks it.
    int sectionIndex(QStringView name) const;
    int sectionCount() const { return int(m_sections.size()); }
    // index must be valid.
    const Section &section(int index) const { return m_sections.at(std::size_t(index)); }

    // Paints section `index` into rect in state 0..4; an invalid index paints nothing.
    void paintSection(QPainter &painter, int index, const QRect &rect, int state, ColorShift shift = {}) const;

    // Text colour of a section in a state: the second colour when hot/pressed, a muted one when disabled.
    QColor textColor(int index, int state) const;

    // Glyph masks of the global section: "BOXCHECKED", "BOXUNCHECKED", "BOXGRAYED", "RADIOCHECKED",
    // "RADIOUNCHECKED". kNoSection when the name is not one of them.
    int glyphIndex(QStringView name) const;
    QSize glyphSize(int index) const;
    // Draws glyph `index` centred in rect in state 0..4.
    void drawGlyph(QPainter &painter, int index, const QRect &rect, int state, ColorShift shift = {}) const;

    // The close button drawn on removable items (one state's size), in state 0 normal, 1 hot, 2 pressed.
    QSize closeGlyphSize() const;
    void drawCloseGlyph(QPainter &painter, const QRect &rect, int state) const;

private:
    Skin();

    QString m_name;
    std::vector<Section> m_sections;
    std::vector<QString> m_glyphs;
};

inline constexpr char kBuiltInSkinName[] = "VimbrelSkin2 (internal)";
inline constexpr char kGlobalSection[] = "GLOBALINFO";

} // namespace vimbrel::skin
