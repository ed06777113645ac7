#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QFontMetrics;

// Shortens a path to fit the width in pixels: the head (the folder up to the first "/" from the fourth character
// on, then ".../"), as much of the folder's end as fits, and the file name; the path itself when it fits.
QString ShortenPathToWidth(const QString &path, const QFontMetrics &canvas, int width);

// The index of the file's small icon in the program's system image list (SystemImageList); the icon comes from
// the desktop's theme for the file's MIME type. Main thread (needs a GUI application).
int GetSysIconIndex(const QString &fileName);
// The icons handed out by GetSysIconIndex, by index.
const QList<QIcon> &SystemImageList();
