#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The desktop entry through which the desktop opens picture files with this program.
namespace vimbrel::shell::DesktopEntry {

// "vimbrel.desktop", the id that mimeapps.list names.
QString id();
// The entry's file in $XDG_DATA_HOME/applications.
QString userFileName();

// One argument of an Exec line: in double quotes with ", `, $ and \ escaped, "%" doubled, then the string
// escapes of the entry file (\\, \n, \t, \r), so any file name survives the desktop's unquoting.
QString quoteExecArgument(const QString &argument);

// The whole entry: opens one file with `executable` and lists the MIME types it takes.
QByteArray text(const QString &executable, const QStringList &mimeTypes);

// Writes the entry through a temporary file; false when it cannot be written.
bool write(const QString &fileName, const QString &executable, const QStringList &mimeTypes);

} // namespace vimbrel::shell::DesktopEntry
