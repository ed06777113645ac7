/*
 * Builds the dark skin for the standard widgets from the shared tone constants. The palette gives
 * each role one colour for the enabled groups and another for Disabled. The style sheet template
 * has @tokens that are replaced by the tones' #rrggbb names. The font substitutions are added to
 * QFont's global table. SkinManager::applyTheme installs all three. Only installFontSubstitutions
 * changes global state; the other two functions just build and return values.
 */
#include "platform/skin/Theme.h"

#include "platform/skin/Tones.h"

#include <QFont>

namespace vimbrel::skin {

namespace {

QColor rgb(QRgb value)
{
    // fromRgb(QRgb) ignores the alpha byte, so constants written as 0xrrggbb with a zero top byte
    // still give opaque colours.
    return QColor::fromRgb(value);
}

QString hex(QRgb value)
{
    // name() gives the #rrggbb form, so kPanel 0x2a2a2a becomes "#2a2a2a", which is the form the
    // style sheet accepts.
    return rgb(value).name();
}

} // namespace

QPalette darkPalette()
{
    QPalette palette;
    // All is set first and Disabled then overrides it, so Active and Inactive keep the first
    // colour. In the reverse order, the All call would wipe out the disabled colour.
    const auto set = [&palette](QPalette::ColorRole role, QRgb active, QRgb disabled) {
        palette.setColor(QPalette::All, role, rgb(active));
        palette.setColor(QPalette::Disabled, role, rgb(disabled));
    };
    set(QPalette::Window, tone::kPanel, tone::kPanel);
    set(QPalette::WindowText, tone::kText, tone::kTextOff);
    set(QPalette::Base, tone::kBackdrop, 0x222222);
    set(QPalette::AlternateBase, 0x232323, 0x232323);
    set(QPalette::ToolTipBase, 0x3c3c3c, 0x3c3c3c);
    set(QPalette::ToolTipText, 0xf0f0f0, tone::kTextOff);
    set(QPalette::PlaceholderText, 0x7a7a7a, tone::kTextOff);
    set(QPalette::Text, tone::kText, tone::kTextOff);
    set(QPalette::Button, tone::kRaised, 0x303030);
    set(QPalette::ButtonText, 0xe6e6e6, tone::kTextOff);
    set(QPalette::BrightText, 0xff6b5e, 0xff6b5e);
    set(QPalette::Light, 0x4e4e4e, 0x3a3a3a);
    set(QPalette::Midlight, 0x404040, 0x353535);
    set(QPalette::Mid, 0x2e2e2e, 0x2a2a2a);
    set(QPalette::Dark, 0x1a1a1a, 0x1a1a1a);
    set(QPalette::Shadow, 0x080808, 0x080808);
    set(QPalette::Highlight, tone::kAccentDeep, 0x3a3a3a);
    set(QPalette::HighlightedText, tone::kTextBright, tone::kTextDim);
    set(QPalette::Link, tone::kAccentLight, tone::kTextDim);
    set(QPalette::LinkVisited, 0xa990f0, tone::kTextDim);
    // This comes after every set() call so the override survives: unfocused windows get their own
    // highlight colour instead of kAccentDeep.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, rgb(0x3e4f66));
    return palette;
}

QString darkStyleSheet()
{
    // Only what Fusion draws from fixed pixmaps or light defaults; everything else follows the palette.
    QString sheet = QStringLiteral(R"(
QToolTip { color: #f0f0f0; background-color: #3c3c3c; border: 1px solid #131313; padding: 3px 5px; }
QMenuBar { background-color: @panelhigh; border-bottom: 1px solid @border; }
QMenuBar::item { padding: 4px 9px; background: transparent; border-radius: 3px; }
QMenuBar::item:selected { background-color: @hover; }
QMenuBar::item:pressed { background-color: @accentdeep; color: #ffffff; }
QMenu { background-color: #262626; border: 1px solid @border; padding: 4px 0px; }
QMenu::item { padding: 5px 24px 5px 26px; margin: 0px 4px; border-radius: 3px; }
QMenu::item:selected { background-color: @accentdeep; color: #ffffff; }
QMenu::item:disabled { color: @textoff; }
QMenu::separator { height: 1px; background: @line; margin: 4px 8px; }
QMenu::icon { padding-left: 6px; }
QToolBar { background-color: @panelhigh; border: none; border-bottom: 1px solid @border; spacing: 2px; padding: 2px; }
QToolBar::separator { background: @line; width: 1px; margin: 4px 3px; }
QStatusBar { background-color: @panelhigh; border-top: 1px solid @border; color: @textdim; }
QStatusBar::item { border: none; }
QSplitter::handle { background-color: @border; }
QSplitter::handle:hover { background-color: @accentdeep; }
QHeaderView { background-color: @panelhigh; }
QHeaderView::section:horizontal { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #383838, stop:1 #303030);
    color: #c4c4c4; padding: 3px 6px; border: none; border-right: 1px solid #202020; border-bottom: 1px solid @border; }
QHeaderView::section:horizontal:hover { background-color: #3e3e3e; color: #ffffff; }
QHeaderView::section:horizontal:pressed { background-color: #2a2a2a; }
QTabWidget::pane { border: 1px solid @border; border-top: 0px; background-color: @panel; }
QTabBar::tab { background-color: #242424; color: @textdim; padding: 5px 14px; border: 1px solid @border;
    border-bottom: 0px; border-top-left-radius: 3px; border-top-right-radius: 3px; margin-right: 1px; }
QTabBar::tab:hover { background-color: #303030; color: @text; }
QTabBar::tab:selected { background-color: @panel; color: #ffffff; }
QTabBar::tab:top:selected { border-top: 2px solid @accent; }
QTabBar::tab:bottom { border-top: 0px; border-bottom: 1px solid @border; border-radius: 0px;
    border-bottom-left-radius: 3px; border-bottom-right-radius: 3px; }
QTabBar::tab:bottom:selected { border-bottom: 2px solid @accent; }
QTabBar::tab:left { padding: 14px 5px; margin-right: 0px; margin-bottom: 1px; border: 1px solid @border;
    border-right: 0px; border-radius: 0px; border-top-left-radius: 3px; border-bottom-left-radius: 3px; }
QTabBar::tab:left:selected { border-left: 2px solid @accent; }
QTabBar::tab:right { padding: 14px 5px; margin-right: 0px; margin-bottom: 1px; border: 1px solid @border;
    border-left: 0px; border-radius: 0px; border-top-right-radius: 3px; border-bottom-right-radius: 3px; }
QTabBar::tab:right:selected { border-right: 2px solid @accent; }
QTabBar::tab:disabled { color: @textoff; }
QScrollBar:vertical { background: @backdrop; width: 12px; margin: 0px; }
QScrollBar:horizontal { background: @backdrop; height: 12px; margin: 0px; }
QScrollBar::handle:vertical { background: #4a4a4a; min-height: 28px; border-radius: 3px; margin: 2px 3px; }
QScrollBar::handle:horizontal { background: #4a4a4a; min-width: 28px; border-radius: 3px; margin: 3px 2px; }
QScrollBar::handle:hover { background: #5e5e5e; }
QScrollBar::handle:pressed { background: @accent; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QGroupBox { border: 1px solid @line; border-radius: 4px; margin-top: 10px; padding-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; left: 9px; padding: 0px 4px; color: @textdim; }
QAbstractItemView { selection-background-color: @accentdeep; selection-color: #ffffff; outline: 0; }
)");
    // Tokens that share a prefix must come longest first. If @panel were replaced before
    // @panelhigh, "@panelhigh" would become "#2a2a2ahigh" and that rule would break. Likewise
    // @accentdeep must precede @accent, and @textoff and @textdim must precede @text.
    const std::pair<const char *, QRgb> tones[] = {
        { "@panelhigh", tone::kPanelHigh },
        { "@panel", tone::kPanel },
        { "@border", tone::kBorder },
        { "@hover", tone::kHover },
        { "@accentdeep", tone::kAccentDeep },
        { "@accent", tone::kAccent },
        { "@textoff", tone::kTextOff },
        { "@textdim", tone::kTextDim },
        { "@text", tone::kText },
        { "@line", tone::kLine },
        { "@backdrop", tone::kBackdrop },
    };
    for (const auto &[name, value] : tones) {
        // replace() changes every occurrence, so a token may appear any number of times in the
        // template.
        sheet.replace(QLatin1String(name), hex(value));
    }
    return sheet;
}

void installFontSubstitutions()
{
    // Each pair maps a family name that the windows use to the family put in its place.
    const std::pair<const char *, const char *> pairs[] = {
        { "Tahoma", "DejaVu Sans" },
        { "Arial", "Liberation Sans" },
        { "Times New Roman", "Liberation Serif" },
    };
    for (const auto &[named, here] : pairs) {
        const QString family = QString::fromLatin1(named);
        // The contains check keeps repeated calls, one per skin activation, from adding the same
        // substitute twice.
        if (!QFont::substitutes(family).contains(QString::fromLatin1(here))) {
            QFont::insertSubstitution(family, QString::fromLatin1(here));
        }
    }
}

} // namespace vimbrel::skin
