/*
 * Starts a program detached or opens a folder through the desktop, and refuses an empty program
 * name before trying anything.
 */
#include "platform/shell/ProgramLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace vimbrel::shell {

bool ProgramLauncher::startProgram(const QString &program, const QStringList &arguments)
{
    return !program.isEmpty() && QProcess::startDetached(program, arguments);
}

bool ProgramLauncher::openFolder(const QString &folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace vimbrel::shell
