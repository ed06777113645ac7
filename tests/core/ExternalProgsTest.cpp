/*
 * Tests external editors. The first part covers how a parameter template becomes a program's
 * argument list. The next covers reading and writing the list through the "External Editor N"
 * sections of an INI file, and where that file lives. The last part covers launching through a
 * ProgramLauncher, once per picture, with the pictures whose start failed reported back. A
 * recording launcher subclass stands in for the real one, and one test uses the real launcher
 * against a program that does not exist.
 */
#include "core/ExternalProgs.h"
#include "platform/registry/IniFile.h"
#include "platform/shell/ProgramLauncher.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One row of the template table: label is printed on failure, parameters is the template, fullName
// is the picture, and expected is the resulting argument list.
struct ArgumentCase {
    const char *label;
    QString parameters;
    QString fullName;
    QStringList expected;
};

class ExternalProgramArgumentsTable : public testing::TestWithParam<ArgumentCase> {};

// Each word of the template becomes exactly one argument. A substituted path stays a single
// argument even when it contains blanks.
TEST_P(ExternalProgramArgumentsTable, GivesOneArgumentPerTemplateWord)
{
    const ArgumentCase &c = GetParam();
    EXPECT_EQ(ExternalProgramArguments(c.parameters, c.fullName), c.expected) << c.label;
}

// These rows establish that placeholders match in any letter case and that quotes around a
// placeholder are dropped. FilePath keeps its trailing slash, and FileExt is upper-cased without
// the dot. FileWithoutExt drops only the last extension, so "photo.v2.jpeg" gives "photo.v2". Text
// that has been substituted in is never scanned again for placeholders or quotes.
INSTANTIATE_TEST_SUITE_P(Templates, ExternalProgramArgumentsTable,
    testing::Values(ArgumentCase { "switch and lower-case placeholder, blank in the folder",
                        QStringLiteral("-e :fullname:"), QStringLiteral("/home/ann/My Photos/a.jpg"),
                        { QStringLiteral("-e"), QStringLiteral("/home/ann/My Photos/a.jpg") } },
        ArgumentCase { "placeholder the user already quoted", QStringLiteral("\":FullName:\""),
            QStringLiteral("/home/ann/My Photos/a.jpg"), { QStringLiteral("/home/ann/My Photos/a.jpg") } },
        ArgumentCase { "folder keeps its trailing slash", QStringLiteral("--dir=:FilePath:"),
            QStringLiteral("/p q/r/b.png"), { QStringLiteral("--dir=/p q/r/") } },
        ArgumentCase { "name, base name and extension", QStringLiteral(":FileWithExt: :FileWithoutExt: :fileext:"),
            QStringLiteral("/x/photo.v2.jpeg"),
            { QStringLiteral("photo.v2.jpeg"), QStringLiteral("photo.v2"), QStringLiteral("JPEG") } },
        ArgumentCase { "a placeholder and quotes inside the file name are not read again",
            QStringLiteral(":FullName: -o out"), QStringLiteral("/x/a\" -rm :FileExt: \"b.jpg"),
            { QStringLiteral("/x/a\" -rm :FileExt: \"b.jpg"), QStringLiteral("-o"), QStringLiteral("out") } },
        ArgumentCase { "no placeholder passes the text through", QStringLiteral("--new-window"),
            QStringLiteral("/x/a.jpg"), { QStringLiteral("--new-window") } },
        ArgumentCase { "empty template gives no argument", QString(), QStringLiteral("/x/a.jpg"), {} },
        ArgumentCase { "file without extension", QStringLiteral("[:FileWithoutExt:|:FileExt:]"),
            QStringLiteral("/x/README"), { QStringLiteral("[README|]") } }));

// Writes the text as UTF-8 to eprogs.dat in a temporary folder and returns the path. A failed open
// fails the test, but the path is still returned.
QString writeFile(const QString &text)
{
    const QString name = vimbrel::test::makeTempFolder() + QStringLiteral("/eprogs.dat");
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return name;
}

TEST(ExternalProgs, LoadsSectionsUntilTheFirstMissingIndex)
{
    const QString name = writeFile(QStringLiteral("[External Editor 0]\nName=GIMP\nPath=/usr/bin/gimp\n"
                                                  "Parameters=:FullName:\n[External Editor 1]\nName=Viewer\n"
                                                  "[External Editor 3]\nName=Unreached\n"));
    TExternalProgs progs;
    progs.LoadProgs(name);
    // Sections 0 and 1 load, and section 3 is never read because the missing index 2 ends the
    // scan.
    ASSERT_EQ(progs.ProgCount(), 2);
    EXPECT_EQ(progs.ProgAt(0)->Name(), QStringLiteral("GIMP"));
    EXPECT_EQ(progs.ProgAt(0)->Path(), QStringLiteral("/usr/bin/gimp"));
    // Keys absent from a section load as empty strings.
    EXPECT_EQ(progs.ProgAt(1)->Path(), QString());
    EXPECT_EQ(progs.ProgAt(1)->Parameters(), QString());
    EXPECT_EQ(progs.ProgAt(1)->IndexInList(), 1);
    // Indexes outside 0..count−1 return null instead of failing.
    EXPECT_EQ(progs.ProgAt(2), nullptr);
    EXPECT_EQ(progs.ProgAt(-1), nullptr);

    // Loading a missing file replaces the earlier list with an empty one.
    progs.LoadProgs(name + QStringLiteral(".missing"));
    EXPECT_EQ(progs.ProgCount(), 0);
}

TEST(ExternalProgs, SavingFewerEditorsRemovesTheSectionsOfTheOthers)
{
    QString text;
    for (int i = 0; i < 5; ++i) {
        text += QStringLiteral("[External Editor %1]\nName=Old %1\n").arg(i);
    }
    const QString name = writeFile(text + QStringLiteral("[Other]\nKeep=1\n"));
    TExternalProgs progs;
    progs.AddProg(QStringLiteral("First"))->SetPath(QStringLiteral("/opt/first"));
    TExternalProg *second = progs.AddProg(QStringLiteral("Sec=ond \"quoted\""));
    second->SetParameters(QStringLiteral("-x \":FullName:\""));
    ASSERT_TRUE(progs.SaveProgs(name));

    vimbrel::registry::IniFile file(name);
    // Saving two editors deletes the stale sections 2 to 4 and leaves the unrelated [Other]
    // section in place.
    EXPECT_EQ(file.sections(),
        (QStringList {
            QStringLiteral("External Editor 0"), QStringLiteral("External Editor 1"), QStringLiteral("Other") }));

    TExternalProgs loaded;
    loaded.LoadProgs(name);
    ASSERT_EQ(loaded.ProgCount(), 2);
    // The first editor's parameters were never set, yet it loads as ":FullName:", which is the
    // default a new editor gets.
    EXPECT_EQ(loaded.ProgAt(0)->Parameters(), QStringLiteral(":FullName:"));
    // A name containing '=' and quotes, and parameters containing quotes, come back unchanged.
    EXPECT_EQ(loaded.ProgAt(1)->Name(), QStringLiteral("Sec=ond \"quoted\""));
    EXPECT_EQ(loaded.ProgAt(1)->Parameters(), QStringLiteral("-x \":FullName:\""));
}

TEST(ExternalProgs, SavingIntoAFolderThatCannotBeMadeFails)
{
    const QString blocker = writeFile(QStringLiteral("not a folder"));
    TExternalProgs progs;
    progs.AddProg(QStringLiteral("A"));
    // A regular file sits where the folder would have to be, so the folder cannot be created and
    // SaveProgs returns false.
    EXPECT_FALSE(progs.SaveProgs(blocker + QStringLiteral("/eprogs.dat")));
}

TEST(ExternalProgs, FileLivesInTheConfigurationFolder)
{
    EXPECT_TRUE(ExternalProgsFileName().startsWith(vimbrel::test::homeFolder()));
    EXPECT_TRUE(ExternalProgsFileName().endsWith(QStringLiteral("/Kestrane/Vimbrel/eprogs.dat")));
}

// Records each start; names listed in failing do not start.
class RecordingLauncher : public vimbrel::shell::ProgramLauncher {
public:
    // Records the program and its arguments, then reports failure when the first argument is in
    // failing. With no arguments, value(0) gives an empty string.
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        starts.append(QStringList { program } + arguments);
        return !failing.contains(arguments.value(0));
    }
    QList<QStringList> starts;
    QStringList failing;
};

TEST(RunExternalProgram, StartsOncePerPictureAndReportsTheFailedOnes)
{
    TExternalProgs progs;
    TExternalProg *prog = progs.AddProg(QStringLiteral("Ed"));
    prog->SetPath(QStringLiteral("/usr/bin/ed-tool"));
    RecordingLauncher launcher;
    // One of the three pictures fails to start. The launches continue after it, so all three are
    // still attempted, and only the failed one is returned.
    launcher.failing = { QStringLiteral("/p/b.jpg") };
    const QStringList failed = RunExternalProgram(
        *prog, { QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"), QStringLiteral("/p/c.jpg") }, launcher);
    ASSERT_EQ(launcher.starts.size(), 3);
    // The default ":FullName:" parameters make the picture path the only argument.
    EXPECT_EQ(launcher.starts[2], (QStringList { QStringLiteral("/usr/bin/ed-tool"), QStringLiteral("/p/c.jpg") }));
    EXPECT_EQ(failed, QStringList { QStringLiteral("/p/b.jpg") });
}

TEST(RunExternalProgram, AMissingProgramIsReportedByTheRealLauncher)
{
    TExternalProgs progs;
    TExternalProg *prog = progs.AddProg(QStringLiteral("Gone"));
    // The path points inside a fresh temporary folder, so no program exists there and the real
    // launcher's failure is returned as the picture.
    prog->SetPath(vimbrel::test::makeTempFolder() + QStringLiteral("/no-such-program"));
    vimbrel::shell::ProgramLauncher launcher;
    EXPECT_EQ(RunExternalProgram(*prog, { QStringLiteral("/p/a.jpg") }, launcher),
        QStringList { QStringLiteral("/p/a.jpg") });
}

} // namespace
