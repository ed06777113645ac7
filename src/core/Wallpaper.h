#pragma once

#include "platform/shell/DesktopWallpaper.h"

#include <QSize>
#include <QString>

// Making a picture the desktop wallpaper and putting back the one that was there. The desktop settings found
// before the program first set its own are kept in the registry key "\Control Panel\Desktop". Main thread.

// The wallpaper picture's size: stretched covers the whole desktop; centred and tiled keep the picture's size
// unless it is wider or taller than the desktop, then it is fitted into the primary screen with its proportions
// (no edge below one pixel). An empty picture size gives an empty size.
QSize WallpaperTargetSize(QSize picture, vimbrel::shell::WallpaperStyle style, QSize desktop, QSize primary);

// The folder the wallpaper pictures are written to (the data folder's "Wallpaper/").
QString WallpaperFolder();

// Loads the picture, writes it at the target size under a new name into WallpaperFolder() and has the desktop show
// it; the previous picture files of the program are removed. Returns an empty text, or what went wrong.
QString SetWallpaper(const QString &fileName, vimbrel::shell::WallpaperStyle style,
    vimbrel::shell::WallpaperBackend &backend, QSize desktop, QSize primary);

// Writes back the desktop settings kept before the program first set a wallpaper. Returns an empty text, or what
// went wrong; nothing kept is not an error and changes nothing.
QString RestoreWallpaper(vimbrel::shell::WallpaperBackend &backend);

// The message for a desktop with no way to set a wallpaper.
QString WallpaperNotSupportedText();
