/*
 * Builds and writes the desktop entry file that lets the desktop open picture files with this
 * program. quoteExecArgument turns the executable path into one Exec argument; text assembles the
 * whole entry around it, and write stores it atomically through QSaveFile.
 */
#include "platform/shell/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vimbrel::shell::DesktopEntry {

QString id()
{
    return QStringLiteral("vimbrel.desktop");
}

QString userFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)).filePath(id());
}

QString quoteExecArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 8);
    quoted += QLatin1Char('"');
    // Example: /opt/my pics/50%$ becomes "/opt/my pics/50%%\$" in this pass and the percent step.
    // The final pass then doubles that backslash.
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Done after quoting, because the escapes added above contain no percent sign to double.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The string escapes apply first when the desktop reads the line, so they are added last.
    QString escaped;
    escaped.reserve(quoted.size() + 8);
    for (const QChar c : quoted) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QByteArray text(const QString &executable, const QStringList &mimeTypes)
{
    QByteArray entry;
    entry += "[Desktop Entry]\n";
    entry += "Type=Application\n";
    entry += "Name=Vimbrel\n";
    entry += "GenericName=Photo Manager\n";
    // The %f field code makes the desktop pass one file path after the quoted executable.
    entry += "Exec=" + quoteExecArgument(executable).toUtf8() + " %f\n";
    entry += "Terminal=false\n";
    entry += "Categories=Graphics;Photography;Viewer;\n";
    if (!mimeTypes.isEmpty()) {
        // For example, the types "image/png" and "image/gif" give MimeType=image/png;image/gif;
        // and the list ends with a semicolon.
        entry += "MimeType=" + mimeTypes.join(QLatin1Char(';')).toUtf8() + ";\n";
    }
    return entry;
}

bool write(const QString &fileName, const QString &executable, const QStringList &mimeTypes)
{
    // Creates the applications directory when it is missing. A failure here shows up as open()
    // failing.
    QDir().mkpath(QFileInfo(fileName).path());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text(executable, mimeTypes));
    // QSaveFile replaces the target only on commit, so a failed write leaves the old entry in
    // place.
    return file.commit();
}

} // namespace vimbrel::shell::DesktopEntry
