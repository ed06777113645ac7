#pragma once

#include <QString>
#include <QStringList>

namespace vimbrel::shell {

// Starts programs and opens folders for the user, never through a shell. Tests hand in a fake that records the
// calls, so nothing starts on the machine running them. Main thread.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts program detached with exactly these arguments; false when it could not be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments);
    // Shows the folder in the desktop's file manager; false when nothing could open it.
    virtual bool openFolder(const QString &folder);
};

} // namespace vimbrel::shell
