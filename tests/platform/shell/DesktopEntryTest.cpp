/*
 * Checks that DesktopEntry quotes an executable path for the Exec key and writes an entry that
 * opens one file of the given MIME types.
 */
#include "platform/shell/DesktopEntry.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace DesktopEntry = vimbrel::shell::DesktopEntry;

TEST(DesktopEntry, ExecArgumentSurvivesTheDesktopsUnquoting)
{
    struct Case {
        QString path;
        QString exec;
    };
    // Every path is put in double quotes. A double quote, dollar sign, backtick or backslash gets
    // a backslash, and then every backslash is doubled again for the string escaping of the file.
    // For example, a"b becomes "a\\"b" in the file, and a lone backslash becomes four. A percent
    // sign is doubled so it is not read as a field code. A newline and a tab become \n and \t, and
    // non-ASCII text and ;#=[] pass unchanged.
    const Case cases[] = {
        { QStringLiteral("/usr/bin/vimbrel"), QStringLiteral("\"/usr/bin/vimbrel\"") },
        { QStringLiteral("/opt/My Apps/vimbrel"), QStringLiteral("\"/opt/My Apps/vimbrel\"") },
        { QStringLiteral("/opt/a\"b/vimbrel"), QStringLiteral("\"/opt/a\\\\\"b/vimbrel\"") },
        { QStringLiteral("/opt/$HOME`x`/v"), QStringLiteral("\"/opt/\\\\$HOME\\\\`x\\\\`/v\"") },
        { QStringLiteral("/opt/a\\b/v"), QStringLiteral("\"/opt/a\\\\\\\\b/v\"") },
        { QStringLiteral("/opt/100%/v %f"), QStringLiteral("\"/opt/100%%/v %%f\"") },
        { QStringLiteral("/opt/a\nb\tc/v"), QStringLiteral("\"/opt/a\\nb\\tc/v\"") },
        { QStringLiteral("/opt/Ünï 写真/v;#=[]"), QStringLiteral("\"/opt/Ünï 写真/v;#=[]\"") },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DesktopEntry::quoteExecArgument(c.path), c.exec) << qPrintable(c.path);
    }
}

TEST(DesktopEntry, WritesAnEntryThatOpensOneFile)
{
    // The applications subfolder does not exist yet, so write has to create it for the assert to
    // hold.
    const QString fileName = vimbrel::test::makeTempFolder() + QStringLiteral("/applications/vimbrel.desktop");
    ASSERT_TRUE(DesktopEntry::write(
        fileName, QStringLiteral("/opt/v b/vimbrel"), { QStringLiteral("image/jpeg"), QStringLiteral("image/png") }));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/v b/vimbrel\" %f\n"));
    // Each MIME type is followed by a semicolon, the last one included.
    EXPECT_TRUE(text.contains("\nMimeType=image/jpeg;image/png;\n"));
    EXPECT_EQ(DesktopEntry::id(), QStringLiteral("vimbrel.desktop"));
}
