/*
 * Drives the copy window, its overwrite prompt, the progress dialog and the copy-or-move-to
 * chooser through their public widgets. Callbacks answer in place of a user: MessageLog answers
 * every message box with OK and keeps its text, and answerWith records what the prompt showed
 * before pressing a button. Block writers injected into the copy window fail or hold a write. A
 * mutex and condition variable order the cross-thread steps, so a close or cancel lands at a known
 * point in a running worker. Results are checked as the modal code, the files left in the
 * destination, and the CopyList and CopyDestList the window leaves behind.
 */
#include "CopyFixtures.h"

#include "support/QtPrinters.h"
#include "dialogs/CopyForm.h"
#include "dialogs/CopyMoveTo.h"
#include "dialogs/ModalResult.h"
#include "dialogs/MyMessageForm.h"
#include "dialogs/ShowProgress.h"
#include "platform/skin/MessageBox.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

using vimbrel::test::folderEntries;
using vimbrel::test::makeTempFolder;
using vimbrel::test::readFile;
using vimbrel::test::writeFile;

namespace {

// Answers every message box with OK and keeps its text.
class MessageLog {
public:
    MessageLog()
    {
        vimbrel::skin::setMessageAnswerer([this](const QMessageBox &box) {
            texts << box.text();
            return QMessageBox::Ok;
        });
    }
    // Clears the answerer on destruction, so no later box is answered through a log that no longer
    // exists.
    ~MessageLog() { vimbrel::skin::setMessageAnswerer(nullptr); }
    QStringList texts;
};

// The copy window with its prompt, as the program makes them.
struct CopyWindows {
    TfrmMessage prompt;
    TdrkCopyForm copy;
    // The copy window asks through this prompt, which is declared before it and so outlives it.
    CopyWindows() { copy.Prompt = &prompt; }

    // Rebuilds CopyList from the sources, all with the same move flag, then runs the window
    // modally; afterwards CopyList and CopyDestList hold what the window left.
    int run(const QStringList &sources, const QString &destFolder, bool move = false)
    {
        copy.CopyList.clear();
        for (const QString &source : sources) {
            copy.CopyList.append({ source, { move, -1 } });
        }
        copy.CopyDestFolder = destFolder;
        return copy.exec();
    }
    QStringList listed() const
    {
        QStringList paths;
        for (const TCopyEntry &entry : copy.CopyList) {
            paths << entry.Path;
        }
        return paths;
    }
};

// What the prompt showed when it was answered.
struct PromptSeen {
    int shown = 0;
    QString existing;
    QString replacement;
    bool overwriteEnabled = false;
    bool neverAskTicked = false;
};

void answerWith(TfrmMessage &prompt, PromptSeen &seen, std::function<void(TfrmMessage &)> press)
{
    // seen is captured by reference and must outlive the prompt's use of it, while press is copied
    // into the answerer.
    prompt.SetAnswerer([&seen, press](TfrmMessage &shown) {
        ++seen.shown;
        seen.existing = shown.edFile1->text();
        seen.replacement = shown.edFile2->text();
        seen.overwriteEnabled = shown.btnOverwrite->isEnabled();
        seen.neverAskTicked = shown.cbNeverAsk->isChecked();
        press(shown);
    });
}

} // namespace

TEST(CopyForm, ConflictsAreSettledByModeAndAnswerAndNeverWriteAFileOntoItself)
{
    enum Target { None, Other, LinkToSource };
    enum Press { NoPrompt, PressOverwrite, PressSkip, PressRename };
    struct Case {
        std::uint8_t mode;
        Press press;
        Target target;
        QString written; // the destination name that receives the source; empty when skipped
    };
    // Without an existing file no mode prompts, and with another file, ask mode prompts and the
    // button decides. With a link to the source itself, overwrite and skip write nothing, because
    // that would write the file onto itself, while rename writes a(0).jpg.
    const std::vector<Case> cases {
        { kOverwriteRename, NoPrompt, None, "a.jpg" },
        { kOverwrite, NoPrompt, None, "a.jpg" },
        { kOverwriteSkip, NoPrompt, None, "a.jpg" },
        { kOverwriteAsk, NoPrompt, None, "a.jpg" },
        { kOverwriteRename, NoPrompt, Other, "a(0).jpg" },
        { kOverwrite, NoPrompt, Other, "a.jpg" },
        { kOverwriteSkip, NoPrompt, Other, "" },
        { kOverwriteAsk, PressOverwrite, Other, "a.jpg" },
        { kOverwriteAsk, PressSkip, Other, "" },
        { kOverwriteAsk, PressRename, Other, "a(0).jpg" },
        { kOverwriteRename, NoPrompt, LinkToSource, "a(0).jpg" },
        { kOverwrite, NoPrompt, LinkToSource, "" },
        { kOverwriteSkip, NoPrompt, LinkToSource, "" },
        { kOverwriteAsk, PressSkip, LinkToSource, "" },
        { kOverwriteAsk, PressRename, LinkToSource, "a(0).jpg" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " press " << c.press << " target " << c.target);
        const QString folder = makeTempFolder(QStringLiteral("conflict"));
        const QString source = folder + "/a.jpg";
        const QString out = folder + "/out/";
        QDir().mkpath(out);
        ASSERT_TRUE(writeFile(source, 70000, 1));
        const QByteArray content = readFile(source);
        if (c.target == Other) {
            ASSERT_TRUE(writeFile(out + "a.jpg", 500, 2));
        } else if (c.target == LinkToSource) {
            // The link makes the destination name lead back to the source, so reading it returns
            // the source's bytes.
            ASSERT_TRUE(QFile::link(source, out + "a.jpg"));
        }
        // For the None target this is the "<missing>" marker; for the link it is the source read
        // through the link.
        const QByteArray before = readFile(out + "a.jpg");

        CopyWindows windows;
        windows.copy.SetOverwriteMode(c.mode);
        PromptSeen seen;
        answerWith(windows.prompt, seen, [&](TfrmMessage &prompt) {
            QPushButton *button = c.press == PressOverwrite ? prompt.btnOverwrite
                : c.press == PressSkip                      ? prompt.btnSkip
                                                            : prompt.btnRename;
            button->click();
        });
        EXPECT_EQ(windows.run({ source }, out), mrOk);

        EXPECT_EQ(seen.shown, c.press == NoPrompt ? 0 : 1);
        if (seen.shown) {
            EXPECT_EQ(seen.existing, out + "a.jpg");
            EXPECT_EQ(seen.replacement, source);
            // Overwrite is offered only when the existing name does not lead back to the source.
            EXPECT_EQ(seen.overwriteEnabled, c.target != LinkToSource);
        }
        EXPECT_EQ(readFile(source), content);
        if (c.written.isEmpty()) {
            EXPECT_TRUE(windows.listed().isEmpty());
            EXPECT_TRUE(windows.copy.CopyDestList.isEmpty());
            EXPECT_EQ(readFile(out + "a.jpg"), before);
        } else {
            EXPECT_EQ(windows.listed(), QStringList(source));
            EXPECT_EQ(windows.copy.CopyDestList, QStringList(out + c.written));
            EXPECT_EQ(readFile(out + c.written), content);
            if (c.written != "a.jpg") {
                EXPECT_EQ(readFile(out + "a.jpg"), before);
            }
        }
        if (c.target == LinkToSource) {
            EXPECT_TRUE(QFileInfo(out + "a.jpg").isSymLink());
        }
        // No temporary file or reserved name is left behind.
        EXPECT_EQ(folderEntries(out).size(), c.written.isEmpty() || c.written == "a.jpg" ? 1 : 2);
    }
}

TEST(CopyForm, DontAskAgainHoldsForOneRunAndThePromptStartsUntickedEachTime)
{
    const QString folder = makeTempFolder();
    const QString out = folder + "/out/";
    QDir().mkpath(out);
    QStringList sources;
    for (const char *name : { "a.jpg", "b.jpg" }) {
        sources << folder + "/" + name;
        ASSERT_TRUE(writeFile(sources.last(), 100, 1));
        ASSERT_TRUE(writeFile(out + name, 10, 2));
    }
    CopyWindows windows;
    PromptSeen seen;
    answerWith(windows.prompt, seen, [](TfrmMessage &prompt) {
        // Ticking never-ask and then pressing Skip keeps Skip as the answer for the rest of this
        // run.
        prompt.cbNeverAsk->setChecked(true);
        prompt.btnSkip->click();
    });
    EXPECT_EQ(windows.run(sources, out), mrOk);
    EXPECT_EQ(seen.shown, 1); // the second conflict took the answer kept for this run
    EXPECT_TRUE(windows.listed().isEmpty());
    // The window's mode is still ask after the run, so the kept answer was not stored as the mode.
    EXPECT_EQ(windows.copy.OverwriteMode(), kOverwriteAsk);

    EXPECT_EQ(windows.run(sources, out), mrOk);
    EXPECT_EQ(seen.shown, 2);
    // The second run prompts again with the box unticked, and the skip keeps the 10-byte a.jpg.
    EXPECT_FALSE(seen.neverAskTicked);
    EXPECT_EQ(QFileInfo(out + "a.jpg").size(), 10);
}

TEST(CopyForm, ClosingThePromptCancelsTheRunAndLeavesTheDestination)
{
    const QString folder = makeTempFolder();
    const QString out = folder + "/out/";
    QDir().mkpath(out);
    const QStringList sources { folder + "/a.jpg", folder + "/b.jpg" };
    ASSERT_TRUE(writeFile(sources[0], 100, 1));
    ASSERT_TRUE(writeFile(sources[1], 100, 1));
    ASSERT_TRUE(writeFile(out + "a.jpg", 10, 2));
    CopyWindows windows;
    PromptSeen seen;
    // Closing the prompt without pressing a button cancels the whole run.
    answerWith(windows.prompt, seen, [](TfrmMessage &prompt) { prompt.close(); });
    // The entries are moves, so listed() keeping both sources shows that nothing was moved.
    EXPECT_EQ(windows.run(sources, out, true), mrCancel);
    EXPECT_EQ(QFileInfo(out + "a.jpg").size(), 10);
    EXPECT_EQ(folderEntries(out), QStringList("a.jpg"));
    EXPECT_EQ(windows.listed(), sources);
    EXPECT_TRUE(windows.copy.CopyDestList.isEmpty());
}

TEST(CopyForm, TheCloseBoxCancelsMidFileAndTheWindowStaysUntilTheWorkerHasStopped)
{
    const QString folder = makeTempFolder();
    const QString out = folder + "/out/";
    QDir().mkpath(out);
    const QStringList sources { folder + "/small.jpg", folder + "/big.jpg", folder + "/last.jpg" };
    ASSERT_TRUE(writeFile(sources[0], 100, 1));
    ASSERT_TRUE(writeFile(sources[1], 40 * 49152, 2));
    ASSERT_TRUE(writeFile(sources[2], 100, 3));
    CopyWindows windows;
    // The copy waits in the twentieth block of the big file until the window has been asked to close, which
    // happens at the first refresh of the display (after fifteen blocks).
    std::mutex mutex;
    std::condition_variable changed;
    bool closeAsked = false;
    int writes = 0;
    // The writer runs on the worker thread and holds write 21 until the GUI thread has asked to
    // close, so the close arrives while big.jpg is half written.
    windows.copy.SetBlockWriter([&](int fd, const char *data, std::int64_t size) -> std::int64_t {
        if (++writes == 21) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return closeAsked; });
        }
        return ::write(fd, data, static_cast<size_t>(size));
    });
    bool stillShown = false;
    // The first nonzero overall progress arrives on the GUI thread. stillShown records whether the
    // window is still visible right after close(), and only then is the worker released.
    QObject::connect(windows.copy.gAllFiles, &QProgressBar::valueChanged, &windows.copy, [&](int value) {
        if (value > 0 && !closeAsked) {
            windows.copy.close();
            stillShown = windows.copy.isVisible();
            {
                std::lock_guard lock(mutex);
                closeAsked = true;
            }
            changed.notify_all();
        }
    });
    // Cancelled mid-file: only small.jpg is in out, CopyList keeps all three sources, and
    // CopyDestList pairs only the finished file.
    EXPECT_EQ(windows.run(sources, out), mrCancel);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(folderEntries(out), QStringList("small.jpg"));
    EXPECT_EQ(windows.listed(), sources);
    EXPECT_EQ(windows.copy.CopyDestList, QStringList(out + "small.jpg"));
}

TEST(CopyForm, FailuresAreReportedAndNeverEndTheRunAsDone)
{
    MessageLog messages;
    const QString folder = makeTempFolder();
    const QString out = folder + "/out/";
    QDir().mkpath(out);
    const QStringList sources { folder + "/a.jpg", folder + "/gone.jpg", folder + "/b.jpg" };
    ASSERT_TRUE(writeFile(sources[0], 100000, 1));
    ASSERT_TRUE(writeFile(sources[2], 100, 1));
    CopyWindows windows;
    windows.copy.SetBlockWriter([](int fd, const char *data, std::int64_t size) -> std::int64_t {
        // At 100000 bytes, a.jpg fails whether it is written whole or in 49152-byte blocks, while
        // b.jpg's 100 bytes go through.
        if (size > 60000 || size == 49152) {
            errno = EIO;
            return -1;
        }
        return ::write(fd, data, static_cast<size_t>(size));
    });
    // A run with a failure ends as abort, not ok; gone.jpg, whose source does not exist, is not
    // counted as a failure.
    EXPECT_EQ(windows.run(sources, out), mrAbort);
    EXPECT_EQ(windows.copy.FailedCount(), 1);
    ASSERT_EQ(messages.texts.size(), 1);
    // One message sums up the failures and includes the system text for EIO.
    EXPECT_TRUE(messages.texts[0].startsWith("1 file(s) could not be copied")) << messages.texts[0].toStdString();
    EXPECT_TRUE(messages.texts[0].contains(QString::fromLocal8Bit(std::strerror(EIO))));
    EXPECT_EQ(windows.listed(), QStringList(sources[2]));
    EXPECT_EQ(windows.copy.CopyDestList, QStringList(out + "b.jpg"));

    // A run whose sources are all gone is done at once.
    EXPECT_EQ(windows.run({ folder + "/gone.jpg" }, out), mrOk);
    EXPECT_TRUE(windows.listed().isEmpty());
}

TEST(ProgressDialog, EndsWithTheJobAndCancelWaitsForAJobBlockedInItsProgressCall)
{
    MessageLog messages;
    TfrmProgress progress;
    // The job gets a stop test and a progress callback; reporting 100 ends the dialog as ok.
    progress.SetJob([](auto &, auto &progressTo) { progressTo(100); });
    EXPECT_EQ(progress.RunModal("Loading", "Folders"), mrOk);
    EXPECT_EQ(progress.windowTitle(), "Loading");

    std::mutex mutex;
    std::condition_variable changed;
    bool aboutToReport = false;
    bool returned = false;
    progress.SetJob([&](const std::function<bool()> &stop, const std::function<void(int)> &progressTo) {
        progressTo(10);
        {
            std::lock_guard lock(mutex);
            aboutToReport = true;
        }
        changed.notify_all();
        while (!stop()) {
            progressTo(20);
        }
        returned = true;
    });
    // Cancel is pressed while the job waits for its next report to be shown.
    QMetaObject::Connection pressCancel
        = QObject::connect(progress.gProcess, &QProgressBar::valueChanged, &progress, [&](int value) {
              // Value 10 is the first report. The queued cancel waits until the job is past that
              // report, so it lands while the job loops on progressTo(20).
              if (value == 10) {
                  QMetaObject::invokeMethod(
                      &progress,
                      [&] {
                          std::unique_lock lock(mutex);
                          changed.wait(lock, [&] { return aboutToReport; });
                          lock.unlock();
                          progress.btnCancel->click();
                      },
                      Qt::QueuedConnection);
              }
          });
    EXPECT_EQ(progress.RunModal("Loading", "Folders"), mrCancel);
    // RunModal returns only after the job has returned, so returned is set by then.
    EXPECT_TRUE(returned);
    QObject::disconnect(pressCancel);

    // An exception thrown by the job ends the dialog with abort and shows its message once.
    progress.SetJob([](auto &, auto &) { throw std::runtime_error("the card was removed"); });
    EXPECT_EQ(progress.RunModal("Loading", "Folders"), mrAbort);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains("the card was removed"));
}

TEST(ProgressDialog, TheCloseBoxCancels)
{
    TfrmProgress progress;
    bool returned = false;
    progress.SetJob([&](const std::function<bool()> &stop, const std::function<void(int)> &progressTo) {
        while (!stop()) {
            progressTo(50);
        }
        returned = true;
    });
    // Each progress value queues a close, so the close box acts on a job that is still running.
    QObject::connect(progress.gProcess, &QProgressBar::valueChanged, &progress, [&] {
        QMetaObject::invokeMethod(
            &progress, [&] { progress.close(); }, Qt::QueuedConnection);
    });
    EXPECT_EQ(progress.RunModal("Loading", "Folders"), mrCancel);
    EXPECT_TRUE(returned);
}

TEST(CopyMoveTo, ShowsTheFoldersThatExistAndRemovesTheLineChosen)
{
    const QString root = makeTempFolder();
    QStringList history { root + "/one", root + "/gone", root + "/three", root + "/four" };
    QDir().mkpath(history[0]);
    QDir().mkpath(history[2]);
    QDir().mkpath(history[3]);
    TfrmCopyMoveTo window(history);
    window.show();
    // The folder that does not exist is hidden, so three lines show and the second is three.
    ASSERT_EQ(window.lbHistory->count(), 3);
    EXPECT_EQ(window.lbHistory->item(1)->text(), root + "/three");

    window.lbHistory->setCurrentRow(1);
    window.btnDelSel->click();
    // Deleting visible row 1 removes "three" from history while "gone" stays, so rows are mapped
    // to history entries, not to positions.
    EXPECT_EQ(history, (QStringList { root + "/one", root + "/gone", root + "/four" }));
    window.lbHistory->setCurrentRow(1);
    window.btnDelSel->click();
    EXPECT_EQ(history, (QStringList { root + "/one", root + "/gone" }));
    EXPECT_EQ(window.lbHistory->count(), 1);

    QTest::mouseClick(window.lbHistory->viewport(), Qt::LeftButton, {},
        window.lbHistory->visualItemRect(window.lbHistory->item(0)).center());
    // A click on a line copies its folder into the chooser field.
    EXPECT_EQ(window.deChoose->text(), root + "/one");
    window.btnClear->click();
    // Clear empties the whole history, hidden entries included.
    EXPECT_TRUE(history.isEmpty());
    window.hide();
}

TEST(CopyMoveTo, RefusesARelativeMissingOrUnwritableFolderAndAddsANewOneOnce)
{
    MessageLog messages;
    const QString root = makeTempFolder();
    QDir().mkpath(root + "/Photos");
    QDir().mkpath(root + "/photos");
    QStringList history { root + "/Photos" };
    TfrmCopyMoveTo window(history);
    QSignalSpy accepted(&window, &QDialog::accepted);
    window.show();

    // An empty text, a relative name and a missing folder are each refused with the same message,
    // and the dialog is not accepted.
    for (const QString &refused : { QString(), QStringLiteral("work"), root + "/missing" }) {
        window.deChoose->setText(refused);
        window.btnOk->click();
    }
    EXPECT_EQ(messages.texts, QStringList(3, "Choose directory first!"));
    vimbrel::test::PrivateTmpfs readOnly(64 * 1024);
    // The unwritable case is checked only where a read-only tmpfs can be made.
    if (readOnly.available() && readOnly.remountReadOnly()) {
        window.deChoose->setText(readOnly.path());
        window.btnOk->click();
        ASSERT_EQ(messages.texts.size(), 4);
        EXPECT_EQ(messages.texts[3], "The folder " + readOnly.path() + " cannot be written to.");
    }
    EXPECT_EQ(accepted.count(), 0);

    window.show();
    window.deChoose->setText(root + "/Photos");
    window.btnOk->click();
    window.show();
    window.deChoose->setText(root + "/photos");
    window.btnOk->click();
    EXPECT_EQ(accepted.count(), 2);
    // Photos and photos differ only by case and both are kept, while choosing Photos again adds
    // nothing, so history is matched case-sensitively.
    EXPECT_EQ(history, (QStringList { root + "/Photos", root + "/photos" }));

    // Index 3 selects rename, and ApplyLanguage sets the choice back to ask.
    window.cbExistedFilesAction->setCurrentIndex(3);
    EXPECT_EQ(window.SelectedOverwriteMode(), kOverwriteRename);
    window.ApplyLanguage();
    EXPECT_EQ(window.SelectedOverwriteMode(), kOverwriteAsk);

    QSignalSpy help(&window, &TfrmCopyMoveTo::HelpRequested);
    window.show();
    // Releasing F1 in the folder field requests help with this topic name.
    QTest::keyRelease(window.deChoose, Qt::Key_F1);
    ASSERT_EQ(help.count(), 1);
    EXPECT_EQ(help[0][0].toString(), "Copying_and_moving_files");
    window.hide();
}
