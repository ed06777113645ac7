/*
 * Checks how ChooseStartupLanguage picks a language file at start-up, using a hive file inside a
 * new program folder that holds Languages/French.lng and Languages/Italian.lng. The first test
 * passes system language numbers. It expects either an existing matching file to be chosen and its
 * name written back under MainSettings::kKey, or the built-in texts with nothing written. The
 * second test stores values first and expects them to be used exactly as stored, even a folder
 * without a trailing separator, which yields no file.
 */
#include "mainwindow/MainSettings.h"
#include "mainwindow/StartupLanguage.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using vimbrel::mainwindow::ChooseStartupLanguage;
using vimbrel::mainwindow::MainSettings;
using vimbrel::registry::Hive;
using vimbrel::registry::Registry;

namespace {

// A program folder with Languages/French.lng and Languages/Italian.lng.
QString programFolder()
{
    const QString dir = vimbrel::test::makeTempFolder(QStringLiteral("prog")) + "/";
    QDir().mkpath(dir + "Languages");
    for (const char *name : { "French.lng", "Italian.lng" }) {
        QFile f(dir + "Languages/" + name);
        // The files stay empty; opening them for writing is enough to create them.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    return dir;
}

} // namespace

TEST(StartupLanguage, SystemLanguagePicksAnExistingFileAndWritesItBack)
{
    struct Case {
        int primaryLanguage;
        const char *file; // expected choice; empty: built-in texts and nothing written
    };
    // Only 12 and 16 are expected to match files in the folder; the other three numbers expect an
    // empty file name and no stored value.
    const Case cases[] = { { 12, "French.lng" }, { 16, "Italian.lng" }, { 7, "" }, { 25, "" }, { 9, "" } };
    for (const Case &c : cases) {
        const QString prog = programFolder();
        const QString hive = prog + "user.reg";
        Registry registry(Hive::open(hive));
        const auto choice = ChooseStartupLanguage(registry, prog, c.primaryLanguage);
        EXPECT_EQ(choice.folder, prog + "Languages/");
        EXPECT_EQ(choice.file, QString::fromLatin1(c.file)) << c.primaryLanguage;

        // A second Registry on the same hive file shows what the first one left in the file, not
        // what it holds in memory.
        Registry check(Hive::open(hive));
        ASSERT_TRUE(check.openKeyReadOnly(QString::fromLatin1(MainSettings::kKey)));
        // The condition is true only for the two cases that name a file, so the other three must
        // leave LanguageFile unwritten.
        EXPECT_EQ(check.valueExists(u"LanguageFile"), *c.file != '\0') << c.primaryLanguage;
        EXPECT_EQ(check.readString(u"LanguageFile"), QString::fromLatin1(c.file));
        // Only the file name is written back; the folder is never stored by the chooser.
        EXPECT_FALSE(check.valueExists(u"LanguagesPath"));
    }
}

TEST(StartupLanguage, StoredValuesWinAndAreUsedExactly)
{
    const QString prog = programFolder();
    Registry registry(Hive::open(prog + "user.reg"));
    ASSERT_TRUE(registry.openKey(QString::fromLatin1(MainSettings::kKey), true));
    registry.writeString(u"LanguageFile", "Italian.lng");
    registry.closeKey();
    // Number 12 picks French.lng in the first test, so getting Italian.lng here shows that the
    // stored value wins.
    auto choice = ChooseStartupLanguage(registry, prog, 12);
    EXPECT_EQ(choice.path(), prog + "Languages/Italian.lng");

    // A folder stored without its trailing separator joins to a name that does not exist.
    ASSERT_TRUE(registry.openKey(QString::fromLatin1(MainSettings::kKey), true));
    registry.deleteValue(u"LanguageFile");
    registry.writeString(u"LanguagesPath", prog + "Languages");
    registry.closeKey();
    // With only "…/Languages" stored, the folder is kept exactly as stored, and no file is found
    // under the joined name, so path() is empty.
    choice = ChooseStartupLanguage(registry, prog, 12);
    EXPECT_EQ(choice.folder, prog + "Languages");
    EXPECT_TRUE(choice.file.isEmpty());
    EXPECT_TRUE(choice.path().isEmpty());
}
