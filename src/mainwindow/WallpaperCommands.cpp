/*
 * Adds the wallpaper actions to a given menu and carries them out. Each style action sends the
 * first selected file of the browsing views to SetWallpaper, together with the primary screen's
 * sizes; Restore calls the free RestoreWallpaper. Both go through Backend(), which picks a desktop
 * back-end from XDG_CURRENT_DESKTOP on first use unless SetBackend supplied one. Failure messages
 * from the back-end layer, and a missing back-end, come out as ErrorOccurred.
 */
#include "mainwindow/WallpaperCommands.h"

#include "core/Language.h"
#include "core/Wallpaper.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

using vimbrel::shell::WallpaperStyle;

namespace {

const LangTextTable kTexts {
    { kLangCaptions, 2628, QStringLiteral("Set Wallpaper") },
    { kLangCaptions, 2629, QStringLiteral("Centered") },
    { kLangCaptions, 2630, QStringLiteral("Stretched") },
    { kLangCaptions, 2631, QStringLiteral("Tiled") },
    { kLangCaptions, 2632, QStringLiteral("Restore") },
};

} // namespace

TWallpaperCommands::TWallpaperCommands(TBrowsing &browsing, QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_browsing(browsing)
    , m_menu(menu)
{
    // The actions are created in menu order, with a separator between the three styles and
    // Restore; each action's objectName matches its member.
    const auto make = [menu](const char *name) {
        auto *action = menu->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    aWallpaperCentered = make("aWallpaperCentered");
    aWallpaperStretched = make("aWallpaperStretched");
    aWallpaperTiled = make("aWallpaperTiled");
    menu->addSeparator();
    aWallpaperRestore = make("aWallpaperRestore");
    // Each style action binds its style in a lambda, so one slot serves all three.
    connect(
        aWallpaperCentered, &QAction::triggered, this, [this] { SetWallpaperFromSelection(WallpaperStyle::Centered); });
    connect(aWallpaperStretched, &QAction::triggered, this,
        [this] { SetWallpaperFromSelection(WallpaperStyle::Stretched); });
    connect(aWallpaperTiled, &QAction::triggered, this, [this] { SetWallpaperFromSelection(WallpaperStyle::Tiled); });
    connect(aWallpaperRestore, &QAction::triggered, this, &TWallpaperCommands::RestoreWallpaper);
    ApplyLanguage();
}

TWallpaperCommands::~TWallpaperCommands() = default;

void TWallpaperCommands::ApplyLanguage()
{
    m_menu->setTitle(GetLangText(kLangCaptions, 2628, QStringLiteral("Set Wallpaper")));
    aWallpaperCentered->setText(GetLangText(kLangCaptions, 2629, QStringLiteral("Centered")));
    aWallpaperStretched->setText(GetLangText(kLangCaptions, 2630, QStringLiteral("Stretched")));
    aWallpaperTiled->setText(GetLangText(kLangCaptions, 2631, QStringLiteral("Tiled")));
    aWallpaperRestore->setText(GetLangText(kLangCaptions, 2632, QStringLiteral("Restore")));
}

// Called before the first command, this keeps Backend() from choosing a back-end by the desktop.
void TWallpaperCommands::SetBackend(std::unique_ptr<vimbrel::shell::WallpaperBackend> backend)
{
    m_backend = std::move(backend);
}

vimbrel::shell::WallpaperBackend *TWallpaperCommands::Backend()
{
    // A failed choice leaves m_backend null, so every later command tries again and emits the
    // unsupported text again.
    if (!m_backend) {
        m_backend = vimbrel::shell::wallpaperBackendForDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    }
    if (!m_backend) {
        emit ErrorOccurred(WallpaperNotSupportedText());
    }
    return m_backend.get();
}

void TWallpaperCommands::SetWallpaperFromSelection(WallpaperStyle style)
{
    const auto [found, index] = m_browsing.Views().FirstSelectedFile();
    // Without a selected file nothing happens: no back-end detection and no error.
    if (!found) {
        return;
    }
    vimbrel::shell::WallpaperBackend *backend = Backend();
    if (!backend) {
        return;
    }
    // Without a primary screen, both sizes are empty QSize values and are passed on as they are.
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QSize primarySize = primary ? primary->size() : QSize();
    const QSize desktop = primary ? primary->virtualSize() : QSize();
    // SetWallpaper reports failure by a non-empty message rather than by a flag.
    const QString error
        = SetWallpaper(m_browsing.State().ShownFiles().Strings(index), style, *backend, desktop, primarySize);
    if (!error.isEmpty()) {
        emit ErrorOccurred(error);
    }
}

void TWallpaperCommands::RestoreWallpaper()
{
    vimbrel::shell::WallpaperBackend *backend = Backend();
    if (!backend) {
        return;
    }
    // The global qualifier calls the free function; unqualified, the name would find this member
    // and recurse.
    const QString error = ::RestoreWallpaper(*backend);
    if (!error.isEmpty()) {
        emit ErrorOccurred(error);
    }
}
