#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vimbrel::shell {

// How a picture covers the desktop.
enum class WallpaperStyle { Centered = 0, Stretched = 1, Tiled = 2 };

// The desktop's wallpaper settings as the desktop names them (for GNOME "picture-uri", "picture-uri-dark",
// "picture-options"), values exactly as read, so that writing them back restores the wallpaper exactly.
using WallpaperSettings = QList<QPair<QString, QString>>;

// One desktop's way of reading and setting the wallpaper. Main thread.
class WallpaperBackend {
public:
    virtual ~WallpaperBackend() = default;
    // The desktop's name for messages ("GNOME", "Xfce", ...).
    virtual QString name() const = 0;
    // The current settings; nothing when the desktop cannot be asked (error says why).
    virtual std::optional<WallpaperSettings> read(QString *error) = 0;
    // The settings that show the picture file in the style.
    virtual WallpaperSettings compose(const QString &fileName, WallpaperStyle style) const = 0;
    // Writes settings; false with error when the desktop refused or could not be reached.
    virtual bool write(const WallpaperSettings &settings, QString *error) = 0;
};

// Runs a desktop's command-line tool (gsettings, xfconf-query) with an argument list, never through a shell.
// Tests hand in a fake that records the calls.
class DesktopTool {
public:
    virtual ~DesktopTool() = default;
    // The tool's standard output, trimmed; nothing with error filled when it could not run or failed.
    virtual std::optional<QString> run(const QString &program, const QStringList &arguments, QString *error);
};

// The back-end for the running desktop, chosen by XDG_CURRENT_DESKTOP (GNOME, Cinnamon, MATE, KDE, Xfce), else the
// desktop portal when it is on the session bus; null when none can set a wallpaper.
// The tool runner, when given, outlives the back-end.
std::unique_ptr<WallpaperBackend> wallpaperBackendForDesktop(
    const QString &currentDesktop, std::shared_ptr<DesktopTool> tool = nullptr);

} // namespace vimbrel::shell
