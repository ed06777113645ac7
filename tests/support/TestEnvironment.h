#pragma once

#include <QString>

namespace vimbrel::test {

// The temporary folder that HOME and the XDG folders point at for this test process.
// Made by the test main before anything else runs and removed when the process ends.
QString homeFolder();

// A new empty folder under the test home, for one test's files.
QString makeTempFolder(const QString &prefix = QStringLiteral("t"));

// Folder with the build's resources (the catalogue template, Languages/, help/).
QString resourceFolder();

} // namespace vimbrel::test
