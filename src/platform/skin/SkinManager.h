#pragma once

#include "platform/skin/Skin.h"

#include <QObject>
#include <QSize>

class QPainter;
class QWidget;

namespace vimbrel::skin {

// Commands the manager sends to the skinned controls; each has a fixed number.
enum class SkinCommand : int {
    NewSkin = 1,
    SkinRemoved = 2,
    Refresh = 3,
    ParentUpdateEnded = 6,
};

// How top-level windows appear when shown: not animated, zooming in while fading ("Aero"), or fading in.
// Both animations draw inside the window, so they work without a compositor.
enum class ShowAnimation : int { None = 0, Aero = 1, Fading = 2 };

// The animation a stored setting names: 1 Aero, 2 Fading, anything else none.
constexpr ShowAnimation showAnimationFromSetting(int value)
{
    return value == 1 ? ShowAnimation::Aero : (value == 2 ? ShowAnimation::Fading : ShowAnimation::None);
}

// The program's one skin manager (the splash window owns it): holds the built-in dark skin, answers the
// custom controls' section, colour and glyph queries, applies the dark theme to the standard widgets and
// animates windows as they are shown. While inactive every query answers "no skin" (kNoSection, invalid
// colours, false from the painters), so the controls take their plain drawing. Main thread only.
class SkinManager : public QObject {
    Q_OBJECT
public:
    explicit SkinManager(QObject *parent = nullptr);
    ~SkinManager() override;

    // The manager a control uses when it is given none: the most recently created one still alive.
    static SkinManager *defaultManager();

    const Skin &skin() const { return Skin::builtIn(); }
    QString skinName() const { return skin().name(); }

    bool isActive() const { return m_active; }
    // Turning it on applies the theme to the application (DarkStyle, dark palette, style sheet, font
    // substitutions) and sends NewSkin; turning it off returns to plain Fusion with its own palette and no
    // style sheet, and sends SkinRemoved. Setting the current value does nothing.
    void setActive(bool active);
    // Sends Refresh and repaints every top-level window (after a language change, a menu rebuilt ...).
    void refresh();
    // Sends ParentUpdateEnded for the children of parent.
    void endParentUpdate(QWidget *parent);

    // kNoSection while inactive or when the skin lacks the name.
    int sectionIndex(QStringView name) const;
    // Paints a section by name; a name the skin lacks paints as "PANEL". False (nothing painted) while inactive.
    bool paintSection(QPainter &painter, QStringView name, const QRect &rect, int state, ColorShift shift = {}) const;
    bool paintSection(QPainter &painter, int index, const QRect &rect, int state, ColorShift shift = {}) const;
    // A section's background and text colours; invalid while inactive or for an unknown name.
    QColor sectionColor(QStringView name) const;
    QColor sectionTextColor(QStringView name, bool hot) const;
    QColor sectionTextColor(int index, bool hot) const;

    // Glyphs of the global section; the size falls back to `fallback` for an index the skin lacks.
    int glyphIndex(QStringView name) const;
    QSize glyphSize(int index, QSize fallback = QSize(12, 12)) const;
    bool drawGlyph(QPainter &painter, int index, const QRect &rect, int state, ColorShift shift = {}) const;
    // Empty while inactive.
    QSize closeGlyphSize() const;
    bool drawCloseGlyph(QPainter &painter, const QRect &rect, int state) const;

    ShowAnimation showAnimation() const { return m_showAnimation; }
    void setShowAnimation(ShowAnimation mode);

signals:
    // Every command, with the widget it concerns (null: all controls of this manager).
    void command(vimbrel::skin::SkinCommand command, QWidget *scope);
    void skinApplied();
    void skinRemoved();
    void refreshed();
    void parentUpdateEnded(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTheme();
    void removeTheme();
    void send(SkinCommand value, QWidget *scope);

    bool m_active = false;
    ShowAnimation m_showAnimation = ShowAnimation::None;
};

} // namespace vimbrel::skin
