/*
 * Tests of the catalogue selection window: picking an existing file, creating a new one by copying
 * a template, the questions asked on the way, and the history of chosen files. Each test gets a
 * shown window whose template is a file holding the text "template", so a created catalogue can be
 * recognised by its content. Message boxes never appear: an answerer records each box's text and
 * returns the fixture's `answer`. A test can change `answer` between clicks to steer the next
 * question.
 */
#include "mainwindow/FileNameEdit.h"
#include "mainwindow/SelectBase.h"
#include "platform/skin/MessageBox.h"
#include "support/TestEnvironment.h"
#include "mainwindow/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// A shown selection window with a template in its own folder; message boxes are answered by `answer` and their
// texts collected.
class SelectBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = vimbrel::test::makeTempFolder(QStringLiteral("select"));
        writeFile(dir + "/Base.new", "template");
        window.TemplateFile = dir + "/Base.new";
        window.show();
        // The lambda reads `answer` when each box comes up, not when it is installed. This lets a
        // test change its reply between two clicks of OK. TearDown removes the answerer so it does
        // not outlive the fixture that `this` points to.
        vimbrel::skin::setMessageAnswerer([this](const QMessageBox &box) {
            questions.append(box.text());
            return answer;
        });
    }
    void TearDown() override { vimbrel::skin::setMessageAnswerer({}); }

    // The current page decides what OK does, so both helpers set the page before the name and
    // click.
    void useExisting(const QString &name)
    {
        window.pcNewDataBase->setCurrentWidget(window.tsUseExisting);
        window.feUseExisting->setFileName(name);
        window.btnOk->click();
    }
    void createNew(const QString &name)
    {
        window.pcNewDataBase->setCurrentWidget(window.tsCreateNew);
        window.feCreateNew->setFileName(name);
        window.btnOk->click();
    }
    // Both checks are needed: a hidden window alone does not tell an accepted choice from a
    // rejected one.
    bool closedWith(QDialog::DialogCode code) const { return !window.isVisible() && window.result() == code; }

    QString dir;
    TfrmSelectBase window;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QStringList questions;
};

} // namespace

TEST_F(SelectBaseTest, StartsEmptyOnTheExistingPage)
{
    EXPECT_TRUE(window.SelectedDatabase.isEmpty());
    EXPECT_EQ(window.pcNewDataBase->currentWidget(), window.tsUseExisting);
    // Proposing a name moves the window to the create-new page and fills in the name there.
    window.ProposeNewDatabase(dir + "/Base.fdb");
    EXPECT_EQ(window.pcNewDataBase->currentWidget(), window.tsCreateNew);
    EXPECT_EQ(window.feCreateNew->fileName(), dir + "/Base.fdb");
}

TEST_F(SelectBaseTest, CreatesNewCatalogueFromTemplate)
{
    createNew(dir + "/new.fdb");
    EXPECT_TRUE(closedWith(QDialog::Accepted));
    EXPECT_EQ(window.SelectedDatabase, dir + "/new.fdb");
    // The new catalogue's content equals the template's, so the file was copied rather than
    // created empty.
    EXPECT_EQ(readFile(dir + "/new.fdb"), "template");
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(SelectBaseTest, AsksBeforeReplacingAnExistingFile)
{
    writeFile(dir + "/old.fdb", "photos");
    // "No" keeps the window open with nothing chosen and the old file untouched. The name stays in
    // the box, so a second OK with "Yes" replaces the file with the template.
    answer = QMessageBox::No;
    createNew(dir + "/old.fdb");
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(dir + "/old.fdb"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.SelectedDatabase.isEmpty());
    EXPECT_EQ(readFile(dir + "/old.fdb"), "photos");

    answer = QMessageBox::Yes;
    window.btnOk->click();
    EXPECT_TRUE(closedWith(QDialog::Accepted));
    EXPECT_EQ(readFile(dir + "/old.fdb"), "template");
}

TEST_F(SelectBaseTest, NeverReplacesTheCatalogueInUse)
{
    writeFile(dir + "/open.fdb", "photos");
    window.DatabaseInUse = dir + "/open.fdb";
    // The name is written with "/./" and so differs in text from DatabaseInUse while naming the
    // same file. The refusal must therefore compare the files themselves, not the strings, and it
    // comes as a message rather than a question.
    createNew(dir + "/./open.fdb");
    ASSERT_EQ(questions.size(), 1); // the refusal, not a question
    EXPECT_TRUE(questions[0].contains("in use"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(readFile(dir + "/open.fdb"), "photos");
}

TEST_F(SelectBaseTest, FailedCopyIsReportedAndChoosesNothing)
{
    // With no template, the copy fails: one message names the target, no file is left behind and
    // the window stays open.
    window.TemplateFile = dir + "/missing.new";
    createNew(dir + "/new.fdb");
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(dir + "/new.fdb"));
    EXPECT_TRUE(window.SelectedDatabase.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir + "/new.fdb"));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(SelectBaseTest, ExistingFileIsChosenAndEnteredInHistoryOnce)
{
    writeFile(dir + "/a.fdb", "a");
    useExisting(dir + "/a.fdb");
    EXPECT_TRUE(closedWith(QDialog::Accepted));
    EXPECT_EQ(window.SelectedDatabase, dir + "/a.fdb");
    EXPECT_EQ(window.HistoryItems(), QStringList { dir + "/a.fdb" });
    EXPECT_EQ(window.feUseExisting->history(), QStringList { dir + "/a.fdb" });

    // Choosing the same file a second time leaves one history entry, both in the window's list and
    // in the file box.
    window.show();
    useExisting(dir + "/a.fdb");
    EXPECT_TRUE(closedWith(QDialog::Accepted));
    EXPECT_EQ(window.HistoryItems(), QStringList { dir + "/a.fdb" });
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(SelectBaseTest, MissingExistingFileFollowsTheAnswer)
{
    struct Case {
        QMessageBox::StandardButton answer;
        bool created;
        bool open; // the window stays open
    };
    // "Yes" creates the file and accepts. "No" closes as rejected without a file. "Cancel" keeps
    // the window open with the name still in its box.
    const Case cases[] = { { QMessageBox::Yes, true, false }, { QMessageBox::No, false, false },
        { QMessageBox::Cancel, false, true } };
    int n = 0;
    for (const Case &c : cases) {
        const QString name = dir + QStringLiteral("/missing%1.fdb").arg(n++);
        window.show();
        // Resets the result so a case cannot pass on the result left by the previous one.
        window.setResult(-1);
        questions.clear();
        answer = c.answer;
        useExisting(name);
        ASSERT_EQ(questions.size(), 1);
        // The message is compared word for word, so any rewording of it breaks this case.
        EXPECT_EQ(questions[0], QStringLiteral("File %1 does not exists. Do you want create it?").arg(name));
        EXPECT_EQ(QFileInfo::exists(name), c.created) << c.answer;
        EXPECT_EQ(window.isVisible(), c.open) << c.answer;
        EXPECT_EQ(window.SelectedDatabase, c.created ? name : QString()) << c.answer;
        if (c.open) {
            EXPECT_EQ(window.feUseExisting->fileName(), name);
        } else {
            EXPECT_EQ(window.result(), c.created ? QDialog::Accepted : QDialog::Rejected);
        }
    }
}

TEST_F(SelectBaseTest, HistoryDoubleClickFillsTheBoxAndCancelKeepsChoice)
{
    window.SetHistoryItems({ "/a/one.fdb", "/b/two.fdb" });
    // Emitting the signal stands in for a real double click on the second history entry.
    emit window.lbHistory->itemDoubleClicked(window.lbHistory->item(1));
    EXPECT_EQ(window.feUseExisting->fileName(), "/b/two.fdb");

    // Cancel leaves SelectedDatabase as it was before, here a value set by hand, and rejects the
    // window.
    window.SelectedDatabase = "/a/one.fdb";
    window.btnCancel->click();
    EXPECT_TRUE(closedWith(QDialog::Rejected));
    EXPECT_EQ(window.SelectedDatabase, "/a/one.fdb");
}
