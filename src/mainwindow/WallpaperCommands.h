#pragma once

#include "platform/shell/DesktopWallpaper.h"

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class TBrowsing;

// The "Set Wallpaper" commands: the selected picture centred, stretched or tiled, and restoring the wallpaper
// found before. The desktop back-end is chosen at the first command unless one was given. Main thread.
class TWallpaperCommands : public QObject {
    Q_OBJECT
public:
    // browsing outlives this object. The actions are made here, children of the menu, which gets them.
    TWallpaperCommands(TBrowsing &browsing, QMenu *menu, QObject *parent = nullptr);
    ~TWallpaperCommands() override;

    // Replaces the desktop back-end (tests hand in a fake).
    void SetBackend(std::unique_ptr<vimbrel::shell::WallpaperBackend> backend);

    // The first selected picture of the shown presentation becomes the wallpaper; nothing without one.
    void SetWallpaperFromSelection(vimbrel::shell::WallpaperStyle style);
    void RestoreWallpaper();
    void ApplyLanguage();

    QMenu *Menu() const { return m_menu; }
    QAction *aWallpaperCentered;
    QAction *aWallpaperStretched;
    QAction *aWallpaperTiled;
    QAction *aWallpaperRestore;

signals:
    void ErrorOccurred(const QString &message);

private:
    vimbrel::shell::WallpaperBackend *Backend();

    TBrowsing &m_browsing;
    QMenu *m_menu;
    std::unique_ptr<vimbrel::shell::WallpaperBackend> m_backend;
};
