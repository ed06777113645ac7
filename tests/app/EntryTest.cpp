/*
 * Starts the probe program as separate processes and checks, line by line, what it writes on
 * stdout: the order in which windows are made and destroyed, the argument the main window gets,
 * the messages a later start hands to the running one, message boxes and exit codes. readLine and
 * readUntilShown follow a running probe up to the showing of its main window, and quitProbe closes
 * it through the hand-over. runToEnd and handOver run a start to its end and sum it up as a
 * Finished. All probes share one instance, so each test ends the probe it left running. Settings
 * made with qputenv reach only the probes started after them, so each test sets them just before
 * its starts and removes them after.
 */
#include "platform/shell/AssociationStore.h"
#include "platform/shell/MimeAppsList.h"
#include "platform/shell/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

using vimbrel::shell::AssociationStore;
using vimbrel::shell::InstanceMessage;
using vimbrel::shell::MimeAppsList;
using vimbrel::shell::SingleInstance;

namespace {

// Ceiling for every wait on a probe, so a probe that hangs fails an expectation after 30 seconds
// instead of stalling the run.
constexpr int kWaitMs = 30000;
// Path of the probe program that every test starts, taken from the VIMBREL_ENTRY_PROBE definition.
const QString kProbe = QStringLiteral(VIMBREL_ENTRY_PROBE);

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// The line the probe writes when it is handed text: message number 74, dwData 0, then the byte
// count and the hex of the text's UTF-8 bytes.
QString messageLine(const QString &text)
{
    // The terminating NUL is part of what is handed over, so it is counted: the 11 characters of
    // /quit-probe give a count of 12.
    const QByteArray bytes = text.toUtf8() + '\0';
    return QStringLiteral("message 74 0 %1 %2").arg(bytes.size()).arg(hex(bytes));
}

// The next line the process writes, waiting for it; empty when it ends first.
QString readLine(QProcess &process)
{
    // waitForReadyRead can return with only part of a line, so the loop waits again until a whole
    // line is buffered; a false result means the process ended or stayed silent for kWaitMs.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(kWaitMs)) {
            return {};
        }
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// Lines up to and including the main window's showing.
QStringList readUntilShown(QProcess &process)
{
    QStringList lines;
    // Keeps reading while nothing has been read yet or the last line is not the main window's
    // showing; a probe that ends or stalls first leaves a list without that line, which callers
    // check.
    while (!lines.isEmpty() ? !lines.last().startsWith(QStringLiteral("TfrmDark shown")) : true) {
        const QString line = readLine(process);
        if (line.isEmpty()) {
            break;
        }
        lines.append(line);
    }
    return lines;
}

// Closes a running probe's main window through the hand-over; the lines it writes until it has ended.
QStringList quitProbe(QProcess &process)
{
    // A fresh SingleInstance sends the message the way a later start would, so the close travels
    // the same path as a handed-over argument.
    const bool sent = SingleInstance().send(InstanceMessage::copyData(QStringLiteral("/quit-probe")));
    EXPECT_TRUE(sent);
    // The kill turns a failed send into a quick failure of the exit expectations below, rather
    // than a 30-second wait.
    if (!sent) {
        // Nothing would close it: end it rather than wait.
        process.kill();
    }
    EXPECT_TRUE(process.waitForFinished(kWaitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // Read only after the end, so it holds everything the probe wrote after the caller's last
    // read; empty output gives an empty list, not a list with one empty string.
    const QString rest = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return rest.isEmpty() ? QStringList() : rest.split(QLatin1Char('\n'));
}

// A run's exit code and stdout; the defaults, -1 and nothing, stand for a probe that crashed or
// did not end in time, so a test that expects 0 or 1 fails on them.
struct Finished {
    int exitCode = -1;
    QByteArray output;
};

// Runs one start to its end, in folder when one is given.
Finished runToEnd(const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    if (!folder.isEmpty()) {
        process.setWorkingDirectory(folder);
    }
    process.start(kProbe, arguments);
    // A timeout or a crash returns the default Finished instead of reading partial output.
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return { process.exitCode(), process.readAllStandardOutput() };
}

// Runs a later start, which hands its argument over and ends without writing anything. A start that writes has
// opened a window of its own instead (the instance lock failed): it is ended at once, not waited for.
Finished handOver(const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    if (!folder.isEmpty()) {
        process.setWorkingDirectory(folder);
    }
    process.start(kProbe, arguments);
    // Any output within the wait means the start made windows of its own, since a probe's first
    // line is its splash being created; returning -1 with that output makes the caller's
    // expectations fail and print it.
    if (process.waitForReadyRead(kWaitMs)) {
        const QByteArray output = process.readAllStandardOutput();
        process.kill();
        process.waitForFinished(kWaitMs);
        return { -1, output };
    }
    // waitForReadyRead also returns false when the start ended without writing; only a start that
    // is still running is waited for.
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(kWaitMs)) {
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return { process.exitCode(), process.readAllStandardOutput() };
}

// What the probe writes once its main window closes: its five objects destroyed in the reverse of
// the order in which they were created.
const QStringList kDestroyed = { QStringLiteral("TfrmZoom destroyed"), QStringLiteral("TdmDark destroyed"),
    QStringLiteral("TfrmDark destroyed"), QStringLiteral("selectBase destroyed"), QStringLiteral("splash destroyed") };

} // namespace

// The primary runs in a temporary folder with a relative argument containing sub/.., which must
// reach the main window as folder/first.jpg; its splash must already be hidden when the main
// window shows.
TEST(Entry, LaterStartsHandTheirArgumentToTheRunningInstance)
{
    // The argument line is compared byte for byte, so the expected folder is taken in canonical
    // form, with no symbolic links and no . or .. parts.
    const QString folder = QDir(vimbrel::test::makeTempFolder()).canonicalPath();
    QProcess primary;
    primary.setWorkingDirectory(folder);
    primary.start(kProbe, { QStringLiteral("sub/../first.jpg") });
    EXPECT_EQ(readUntilShown(primary),
        QStringList({ QStringLiteral("splash created"), QStringLiteral("selectBase created"),
            QStringLiteral("TfrmDark created"), QStringLiteral("argument ") + hex((folder + "/first.jpg").toUtf8()),
            QStringLiteral("TdmDark created"), QStringLiteral("TfrmZoom created"),
            QStringLiteral("TfrmDark shown, splash visible 0") }));

    const QString twelve = QStringLiteral("/tmp/abc.jpg");
    // The expected line for twelve below counts 13 bytes, its 12 characters plus the NUL; this
    // guards that arithmetic.
    ASSERT_EQ(twelve.toUtf8().size(), 12);
    // Accented letters, CJK and an emoji give two-, three- and four-byte UTF-8 sequences, and all
    // of them must arrive unchanged.
    const QString wide = QStringLiteral("/tmp/Fotos/Ünïcødé 写真 😀.jpg");
    struct Start {
        QStringList arguments;
        QString workingFolder;
    };
    // Two absolute paths, two relative ones resolved against the start's working folder (the
    // trailing slash of album/ is kept), no argument at all, and one empty argument; the last two
    // hand nothing over.
    const Start starts[] = {
        { { twelve }, {} },
        { { wide }, {} },
        { { QStringLiteral("pic.jpg") }, folder },
        { { QStringLiteral("album/") }, folder },
        { {}, {} },
        { { QString() }, {} },
    };
    for (const Start &start : starts) {
        // Each later start must end with 0 and write nothing; any output is printed with the
        // failure.
        const Finished second = handOver(start.arguments, start.workingFolder);
        EXPECT_EQ(second.exitCode, 0);
        EXPECT_TRUE(second.output.isEmpty()) << second.output.constData();
    }

    // Each start waited for its acknowledgement, so the running side wrote its lines before the next began; the
    // starts without an argument sent nothing.
    EXPECT_EQ(quitProbe(primary),
        QStringList({ QStringLiteral("message 74 0 13 ") + hex(QByteArray("/tmp/abc.jpg", 13)), messageLine(wide),
            messageLine(folder + QStringLiteral("/pic.jpg")), messageLine(folder + QStringLiteral("/album/")),
            messageLine(QStringLiteral("/quit-probe")) })
            + kDestroyed);
}

TEST(Entry, ExactlyOneOfTwoSimultaneousStartsRuns)
{
    // Twenty rounds, because a race between two starts shows up only now and then.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        QProcess first;
        QProcess second;
        QEventLoop loop;
        // The loop ends when the first start finishes, when both have written, or at the guard
        // timeout, whichever comes first.
        QObject::connect(&first, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
        // Both writing means both opened a window: the lock failed, and neither will end by itself.
        const auto bothRunning = [&] {
            if (first.bytesAvailable() > 0 && second.bytesAvailable() > 0) {
                loop.quit();
            }
        };
        QObject::connect(&first, &QProcess::readyReadStandardOutput, &loop, bothRunning);
        QObject::connect(&second, &QProcess::readyReadStandardOutput, &loop, bothRunning);
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit); // only a guard against a hang
        first.start(kProbe, {});
        second.start(kProbe, {});
        loop.exec();

        // Exactly one must have ended: both running means both made windows or the guard fired,
        // and both ended means neither kept the instance.
        const bool firstEnded = first.state() == QProcess::NotRunning;
        ASSERT_NE(firstEnded, second.state() == QProcess::NotRunning) << "exactly one start may end at once";
        QProcess &ended = firstEnded ? first : second;
        QProcess &running = firstEnded ? second : first;
        EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended.exitCode(), 0);
        // The start that ended found the other running and, having no argument, handed nothing
        // over and wrote nothing.
        EXPECT_TRUE(ended.readAllStandardOutput().isEmpty());
        // The running probe is followed to its main window and then closed, so the next round
        // starts with no instance.
        const QStringList shown = readUntilShown(running);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last(), QStringLiteral("TfrmDark shown, splash visible 0"));
        quitProbe(running);
    }
}

TEST(Entry, StoppedStartUpMakesNoDataModuleAndReleasesTheInstance)
{
    const QByteArray transcript = "splash created\nselectBase created\nTfrmDark stops\nselectBase destroyed\n"
                                  "splash destroyed\n";
    // PROBE_STOP makes the main window's factory return nothing, so the start-up ends with 1
    // before any data module is made, and it destroys what it made in reverse order.
    qputenv("PROBE_STOP", "1");
    const Finished first = runToEnd({});
    // This run has an argument but still makes its own windows instead of handing it over, which
    // shows that the first run released the instance.
    const Finished again = runToEnd({ QStringLiteral("/tmp/a.jpg") });
    qunsetenv("PROBE_STOP");
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_EQ(first.output, transcript);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.output, transcript);
}

TEST(Entry, FailingWindowIsReportedAndEndsTheStartUp)
{
    // PROBE_THROW makes the data module's factory throw: its text appears in a message box titled
    // Vimbrel, the windows made so far are destroyed, and TfrmZoom is never made.
    qputenv("PROBE_THROW", "1");
    const Finished run = runToEnd({ QStringLiteral("/tmp/a.jpg") });
    qunsetenv("PROBE_THROW");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.output).trimmed().split(QLatin1Char('\n')),
        QStringList({ QStringLiteral("splash created"), QStringLiteral("selectBase created"),
            QStringLiteral("TfrmDark created"), QStringLiteral("argument ") + hex("/tmp/a.jpg"),
            QStringLiteral("message box Vimbrel: cannot open the catalogue"), QStringLiteral("TfrmDark destroyed"),
            QStringLiteral("selectBase destroyed"), QStringLiteral("splash destroyed") }));
}

TEST(Entry, KilledInstanceDoesNotBlockTheNextStart)
{
    QProcess killed;
    killed.start(kProbe, {});
    ASSERT_FALSE(readUntilShown(killed).isEmpty());
    // A probe killed with no chance to clean up must not keep the next start from running by
    // itself.
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(kWaitMs));

    QProcess next;
    next.start(kProbe, { QStringLiteral("/tmp/b.jpg") });
    const QStringList shown = readUntilShown(next);
    ASSERT_GE(shown.size(), 4);
    // Index 3 is the argument line, which follows the creation of splash, selectBase and TfrmDark.
    EXPECT_EQ(shown[3], QStringLiteral("argument ") + hex("/tmp/b.jpg"));
    // Only the quit message reaches this probe, so no earlier hand-over went to it.
    EXPECT_EQ(quitProbe(next), QStringList(messageLine(QStringLiteral("/quit-probe"))) + kDestroyed);
}

TEST(Entry, UninstallSwitchRestoresOnlyOurAssociationsWithoutTakingTheInstance)
{
    // A running instance must neither be handed the switch nor keep it from working.
    QProcess primary;
    primary.start(kProbe, {});
    ASSERT_FALSE(readUntilShown(primary).isEmpty());

    // Lines the uninstall must leave byte for byte: a comment and another section.
    const QByteArray otherLines = "# mine\n[Added Associations]\nimage/jpeg=gimp.desktop;\n\n";
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // The switch is matched without regard to letter case.
    for (const QString &switchText :
        { QStringLiteral("/UNINSTALL"), QStringLiteral("/uninstall"), QStringLiteral("/UnInStall") }) {
        SCOPED_TRACE(qPrintable(switchText));
        const QString folder = vimbrel::test::makeTempFolder();
        // Each round gets its own config and data homes; the probe inherits them, so it works on
        // the files this round writes.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));

        // The user's defaults before the install: JPEG and PNG go to another viewer, plus a scheme
        // handler unrelated to images.
        MimeAppsList list(MimeAppsList::userFileName());
        list.setBytes(otherLines
            + "[Default Applications]\nimage/jpeg=eog.desktop;\nimage/png=eog.desktop;\n"
              "x-scheme-handler/http=firefox.desktop;\n");
        ASSERT_TRUE(list.save());
        AssociationStore::Locations locations = AssociationStore::userLocations();
        locations.executable = QStringLiteral("/opt/vimbrel/vimbrel");
        AssociationStore store(locations);
        // Registers three extensions as this program's; GIF had no default before, so after the
        // uninstall it must have no line at all.
        for (const QString &extension : { QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("GIF") }) {
            ASSERT_TRUE(store.registerExtension(extension, QStringLiteral("Vimbrel.") + extension.toLower(),
                QStringLiteral("Vimbrel ") + extension + QStringLiteral(" Image")));
        }
        // The user has given PNG to another program since.
        ASSERT_TRUE(list.load());
        list.setDefaultApplication(u"image/png", QStringLiteral("gimp.desktop;"));
        ASSERT_TRUE(list.save());

        // The uninstall must end with 0 and open no window; quitProbe at the end checks that the
        // running primary was not handed the switch.
        const Finished uninstall = runToEnd({ switchText });
        EXPECT_EQ(uninstall.exitCode, 0);
        EXPECT_TRUE(uninstall.output.isEmpty()) << "no window: " << uninstall.output.constData();

        QFile file(MimeAppsList::userFileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // JPEG goes back to its earlier default, PNG keeps the user's later choice, and every
        // other line stays as it was.
        EXPECT_EQ(file.readAll(),
            otherLines
                + "[Default Applications]\nimage/jpeg=eog.desktop;\nimage/png=gimp.desktop;\n"
                  "x-scheme-handler/http=firefox.desktop;\n");
    }
    // Restores the test process's own homes for the tests that follow.
    qputenv("XDG_CONFIG_HOME", configHome);
    qputenv("XDG_DATA_HOME", dataHome);

    EXPECT_EQ(quitProbe(primary), QStringList(messageLine(QStringLiteral("/quit-probe"))) + kDestroyed);
}

TEST(Entry, LaterStartSaysSoWhenTheRunningInstanceDoesNotAnswer)
{
    QProcess silent;
    silent.start(kProbe, {});
    ASSERT_FALSE(readUntilShown(silent).isEmpty());
    // The instance keeps its lock but nothing serves its socket any more.
    ASSERT_TRUE(QFile::remove(SingleInstance().serverPath()));

    // The later start finds the instance taken but cannot reach it; with an argument it says the
    // file was not opened, writes only that message box and ends with 1.
    const Finished later = runToEnd({ QStringLiteral("/tmp/c.jpg") });
    EXPECT_EQ(later.exitCode, 1);
    EXPECT_EQ(
        later.output, "message box Vimbrel: Vimbrel is running but does not answer; /tmp/c.jpg was not opened.\n");
    // Without an argument there is nothing to lose and nothing to say.
    const Finished bare = runToEnd({});
    EXPECT_EQ(bare.exitCode, 0);
    EXPECT_TRUE(bare.output.isEmpty());

    // With its socket gone, quitProbe can no longer reach the silent probe, so it is killed.
    silent.kill();
    ASSERT_TRUE(silent.waitForFinished(kWaitMs));
}

TEST(Entry, RepairedSettingsAreToldOnce)
{
    // A settings file holding a value that cannot be read as its type: the first start repairs it,
    // says so once and keeps the damaged file as a copy; the second start finds nothing to repair.
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kestrane/Vimbrel");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString hive = folder + QStringLiteral("/HKEY_CURRENT_USER.json");
    QFile::remove(hive);
    {
        QFile file(hive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"vimbrelRegistry": 1, "root": {"name": "", "values": [
            {"name": "Bad", "type": "integer", "data": "x"}], "keys": []}})");
    }
    // PROBE_STOP ends each run early, since only the settings message matters here.
    qputenv("PROBE_STOP", "1");
    const Finished first = runToEnd({});
    const Finished again = runToEnd({});
    qunsetenv("PROBE_STOP");
    const QStringList told
        = QString::fromUtf8(first.output).split(QLatin1Char('\n')).filter(QStringLiteral("message box"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("message box Vimbrel: Some settings could not be read and were set "
                                                  "back to their defaults. The damaged settings file is kept as:")))
        << told[0].toStdString();
    EXPECT_FALSE(again.output.contains("message box"));
    // Exactly one damaged copy, so the second start did not copy the repaired file again.
    const QStringList copies = QDir(folder).entryList({ QStringLiteral("HKEY_CURRENT_USER.json.damaged-*") });
    EXPECT_EQ(copies.size(), 1);
    // Removes the copies and the file so that later runs start without them.
    for (const QString &copy : copies) {
        QFile::remove(folder + QLatin1Char('/') + copy);
    }
    QFile::remove(hive);
}

TEST(Entry, WindowTitlesAreNotGivenTheProgramNameAgain)
{
    qputenv("PROBE_TITLES", "1");
    const Finished run = runToEnd({});
    qunsetenv("PROBE_TITLES");
    // QGuiApplication's display name follows the application name only while none is set, so
    // seeing renamed shows that the start-up left the display name unset.
    EXPECT_TRUE(run.output.contains("display name renamed\n")) << run.output.constData();
}
