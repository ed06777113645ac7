// The file commands, the ImageBoard and the program's clipboard over a real catalogue, real folders and the real
// copy engine; only the user's answers are scripted.
#include "catalogue/BaseFunc.h"
#include "catalogue/ThumbCache.h"
#include "catalogue/workers/Thumbnails.h"
#include "core/FileTypes.h"
#include "dialogs/CopyRunner.h"
#include "mainwindow/FileOperations.h"
#include "mainwindow/ImageBoard.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/ProgramClipboard.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/FolderSource.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "platform/shell/Trash.h"
#include "platform/skin/MessageBox.h"
#include "dialogs/CopyFixtures.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user's answers, given in advance.
class ScriptedPrompts : public TFileOpsPrompts {
public:
    // Answers are taken from the front, one per question. When none are left the prompt is
    // cancelled, which ends the command's asking again after a refused name.
    QStringList names; // rename answers in order; none left: Cancel
    // Every name the command offered in the prompt, in order.
    QStringList proposed;
    // Handed back through the out parameter; 0 cancels, and any other value is returned as the
    // choice.
    int deleteAnswer = 0; // 0: Cancel
    bool dontAsk = false;
    int deleteQuestions = 0;
    // The answer the command passed in before it was overwritten, i.e. what it preselected.
    int preselected = 0;
    // Runs inside both prompts before the answer is given, standing for what the event loop may do
    // while a modal prompt is open.
    std::function<void()> whileAsking; // what happens while the name prompt is open

    bool AskFileName(const QString &, QString &name) override
    {
        // The offered name is recorded before the hook runs or any answer is given, so a cancelled
        // prompt still shows what was proposed.
        proposed.append(name);
        if (whileAsking) {
            whileAsking();
        }
        if (names.isEmpty()) {
            return false;
        }
        name = names.takeFirst();
        return true;
    }

    bool AskDeleteChoice(const QString &, const QString &, int &answer, bool &dontAskAgain) override
    {
        // Counted even when the answer is Cancel.
        ++deleteQuestions;
        if (whileAsking) {
            whileAsking();
        }
        // Taken before answer is overwritten, so it holds the command's preselection, for example
        // an answer remembered from an earlier question.
        preselected = answer;
        if (deleteAnswer == 0) {
            return false;
        }
        answer = deleteAnswer;
        // The don't-ask flag is set only on an accepted answer.
        dontAskAgain = dontAsk;
        return true;
    }
};

// The copy engine without its windows: the real worker, a fixed destination, a fixed answer to conflicts, and a
// cancel pressed when a given file starts.
class EngineRunner : public ICopyRunner, private ICopyHost {
public:
    // Empty means the choice of destination is cancelled.
    QString destination;
    std::uint8_t mode = kOverwriteSkip;
    // Used only when the chosen mode is kOverwriteAsk; otherwise the mode itself settles
    // conflicts.
    std::uint8_t conflictAnswer = kOverwrite; // the user's answer while the mode is "ask"
    // Zero-based; -1 matches no file, so the run is never cancelled.
    int cancelAtFile = -1; // the index of the file whose start cancels the run
    // Counts calls to Run, so tests can check that no copy or move was started.
    int runs = 0;

    bool ChooseDestination(bool, QString &folder, std::uint8_t &overwriteMode) override
    {
        folder = destination;
        overwriteMode = mode;
        return !destination.isEmpty();
    }

    // Runs the real copy worker and blocks until it ends, with Start and then WaitFor. The mode
    // "ask" is replaced by the fixed conflictAnswer. m_thread is set only for the run so that
    // StartFile can reach it.
    TCopyResult Run(const TCopyList &list, const QString &destFolder, std::uint8_t overwriteMode) override
    {
        ++runs;
        m_mode = overwriteMode == kOverwriteAsk ? conflictAnswer : overwriteMode;
        m_started = 0;
        TCopyThread thread(*this, list, destFolder);
        m_thread = &thread;
        thread.Start();
        thread.WaitFor();
        m_thread = nullptr;
        return thread.Result();
    }

private:
    bool GetDestName(const QString &, QString &) override { return false; }
    void StartFile(const QString &, std::int64_t) override
    {
        // The old value of m_started is compared, so cancelAtFile 0 cancels when the first file
        // starts. The test using 0 expects the first file still moved and none after it.
        if (m_started++ == cancelAtFile && m_thread) {
            m_thread->Terminate();
        }
    }
    void AddProgress(std::int64_t, int) override {}
    std::uint8_t ResolveConflict(QString &target, const QString &source, QString &failure) override
    {
        // ApplyConflictAnswer settles the conflict as the resolved mode says, with no window.
        return ApplyConflictAnswer(m_mode, target, source, failure);
    }
    void WorkerDone() override {}

    // Set again by each Run.
    std::uint8_t m_mode = kOverwriteSkip;
    int m_started = 0;
    TCopyThread *m_thread = nullptr;
};

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file types are cleared and built again so each test starts from the same list before
        // any folder is read.
        FileTypes.Clear();
        BuildFileTypes();
        catalogue.open();
        root = vimbrel::test::makeTempFolder(QStringLiteral("files"));
        auto *layout = new QVBoxLayout(&window);
        tree = new QTreeView;
        list = new QTreeView;
        board = new QTreeWidget;
        // The browsing object is given the settings member. Tests change fields of settings
        // between commands and expect the commands to follow them.
        browsing = std::make_unique<TBrowsing>(TBrowsingWidgets { tree, list, new QLabel }, settings);
        state = &browsing->State();
        views = &browsing->Views();
        layout->addWidget(tree);
        // The grid is made by the views and placed in the window with stretch 3, against 1 for the
        // list.
        layout->addWidget(views->Grid(), 3);
        layout->addWidget(list, 1);
        layout->addWidget(board);
        tree->setFocusPolicy(Qt::ClickFocus);
        // The operations work on this browsing and settings, with the window as parent.
        operations = std::make_unique<TFileOperations>(*browsing, settings, &window);
        // The prompts and the copy runner are both owned by the operations; prompts and runner are
        // plain pointers into them.
        auto scripted = std::make_unique<ScriptedPrompts>();
        prompts = scripted.get();
        operations->SetPrompts(std::move(scripted));
        auto engine = std::make_unique<EngineRunner>();
        runner = engine.get();
        operations->SetCopyRunner(std::move(engine));
        // The ImageBoard and clipboard are built over the operations, which they keep using for
        // their commands.
        imageBoard = std::make_unique<TImageBoard>(*operations, board);
        clipboard = std::make_unique<TProgramClipboard>(*operations);
        // Errors are connected only after every object that reports them exists.
        connectErrors();
        // Every message box is answered with messageAnswer and its text kept in messages.
        vimbrel::skin::setMessageAnswerer([this](const QMessageBox &box) {
            messages.append(box.text());
            return messageAnswer;
        });
        window.resize(900, 700);
        window.show();
    }

    void TearDown() override
    {
        // The answerer is cleared first, since it captures this fixture. Then the objects go in
        // reverse order of use: clipboard and ImageBoard before the operations they were given,
        // and the operations before browsing.
        vimbrel::skin::setMessageAnswerer({});
        clipboard.reset();
        imageBoard.reset();
        operations.reset();
        browsing.reset();
    }

    void connectErrors()
    {
        // All errors from the four sources land in one list, which most tests expect to stay
        // empty.
        const auto keep = [this](const QString &message) { errors.append(message); };
        QObject::connect(operations.get(), &TFileOperations::ErrorOccurred, keep);
        QObject::connect(imageBoard.get(), &TImageBoard::ErrorOccurred, keep);
        QObject::connect(clipboard.get(), &TProgramClipboard::ErrorOccurred, keep);
        QObject::connect(state, &TBrowsingState::ErrorOccurred, keep);
    }

    // The pictures are 16x12 JPEGs. No rows are written here, and the tests read row ids only
    // after opening the folder.
    QString makeFolder(const QString &name, const QStringList &pictures)
    {
        const QString path = root + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(path);
        for (const QString &picture : pictures) {
            EXPECT_TRUE(vimbrel::test::writeJpeg(path + picture, vimbrel::test::jpegSpec(16, 12)));
        }
        return path;
    }

    // Runs something that reads a list and waits for the list.
    template <typename Change> void waitFor(Change change)
    {
        // The spy exists before the change. The helper returns after one ReportHandled, or fails
        // after 20 seconds.
        QSignalSpy handled(state, &TBrowsingState::ReportHandled);
        change();
        ASSERT_TRUE(handled.wait(20000));
    }

    void open(const QString &folder)
    {
        waitFor([&] { browsing->Folders().SetFolderTreePath(folder); });
    }

    // Reads the folder shown again.
    void reread()
    {
        // Used after SQL changes, so the shown records hold what the catalogue now says.
        waitFor([&] { browsing->Folders().Refresh(); });
    }

    void openAlbum(std::int32_t album)
    {
        waitFor([&] { browsing->Albums().OpenAlbum(album); });
    }

    // Selects exactly these files of the shown list in the grid.
    void select(const QStringList &paths)
    {
        // Clearing first makes the grid selection exactly the given paths. Each must be in the
        // shown list, or the helper stops with a failure naming it.
        views->Grid()->deselectAll();
        for (const QString &path : paths) {
            const int index = state->ShownFiles().IndexOf(path);
            ASSERT_GE(index, 0) << path.toStdString();
            views->Grid()->selectAt(index, true);
        }
    }

    QStringList shownNames() const
    {
        QStringList out;
        // Folders are skipped, so the names are files only, in the shown list's order.
        for (const auto &entry : state->ShownFiles()) {
            if (!entry.Info->IsFolder) {
                out.append(entry.Info->FileName);
            }
        }
        return out;
    }

    static QStringList filesIn(const QString &folder)
    {
        // Hidden files are listed too, so a hidden file left behind by a command would show in the
        // comparisons. Names are sorted.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    qint64 rows(const QString &folder, const QString &name)
    {
        // Rows are matched by the folder's catalog id and the file name, so two folders with the
        // same file name are told apart.
        return catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES WHERE CATALOGID = %1 AND FILENAME = '%2'")
                                    .arg(GetCatalogID(folder))
                                    .arg(name));
    }

    qint64 rowValue(const QString &column, const QString &folder, const QString &name)
    {
        return catalogue.scalar(QStringLiteral("SELECT %1 FROM FILES WHERE CATALOGID = %2 AND FILENAME = '%3'")
                                    .arg(column)
                                    .arg(GetCatalogID(folder))
                                    .arg(name));
    }

    qint64 tagRows(std::int32_t fileId)
    {
        // Counts person rows for a file id; tag() adds one with person 1.
        return catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE_ON_IMAGE WHERE FILE_ID = %1").arg(fileId));
    }

    std::int32_t rowId(const QString &folder, const QString &name)
    {
        // The 64-bit scalar is narrowed to the row id type.
        return std::int32_t(rowValue("ID", folder, name));
    }

    void tag(std::int32_t fileId)
    {
        catalogue.exec(QStringLiteral("INSERT INTO PEOPLE_ON_IMAGE (FILE_ID, PEOPLE_ID) VALUES (%1, 1)").arg(fileId));
    }

    vimbrel::test::TempCatalogue catalogue;
    // Defaults built with an empty argument; tests set fields directly.
    vimbrel::mainwindow::MainSettings settings = vimbrel::mainwindow::MainSettings::defaults(QString());
    QString root;
    QWidget window;
    QTreeView *tree = nullptr;
    QTreeView *list = nullptr;
    QTreeWidget *board = nullptr;
    std::unique_ptr<TBrowsing> browsing;
    TBrowsingState *state = nullptr;
    TBrowseViews *views = nullptr;
    std::unique_ptr<TFileOperations> operations;
    std::unique_ptr<TImageBoard> imageBoard;
    std::unique_ptr<TProgramClipboard> clipboard;
    ScriptedPrompts *prompts = nullptr;
    EngineRunner *runner = nullptr;
    QStringList messages;
    // The answer given to every message box until a test changes it.
    QMessageBox::StandardButton messageAnswer = QMessageBox::Yes;
    QStringList errors;
};

} // namespace

TEST_F(FileCommands, RenameKeepsTheSuffixOnDiskAndRefusesBadOrTakenNames)
{
    struct Case {
        const char *name;
        const char *file;
        QStringList answers; // the last refused one is followed by Cancel
        const char *proposal;
        const char *result; // the file's name afterwards
        bool message; // the user was told why the name was refused
    };
    // The proposal is always the name without its suffix. The suffix on disk is kept as it was,
    // upper case included, and a typed suffix is only part of the new name: "b.png" on a.jpg gives
    // b.png.jpg. Separators, ".." and an empty name are refused with a message, and then the empty
    // answer list cancels. The same name is no change and no message. A taken name is refused with
    // a message, and the next answer, "free", is used.
    const Case cases[] = {
        { "new name, lower-case suffix", "a.jpeg", { "b" }, "a", "b.jpeg", false },
        { "upper-case suffix stays as it is", "IMG.JPG", { "holiday" }, "IMG", "holiday.JPG", false },
        { "a suffix typed becomes part of the name", "a.jpg", { "b.png" }, "a", "b.png.jpg", false },
        { "a folder separator", "a.jpg", { "x/y" }, "a", "a.jpg", true },
        { "the parent folder", "a.jpg", { ".." }, "a", "a.jpg", true },
        { "an empty name", "a.jpg", { "" }, "a", "a.jpg", true },
        { "the same name", "a.jpg", { "a" }, "a", "a.jpg", false },
        { "a taken name, then a free one", "a.jpg", { "taken", "free" }, "a", "free.jpg", true },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, rename0, rename1 and so on, with a taken.jpg beside the
        // picture.
        const QString folder = makeFolder(QStringLiteral("rename%1").arg(n++), { c.file, "taken.jpg" });
        open(folder);
        // The row exists once the folder has been read, and its id must survive the rename.
        const std::int32_t id = rowId(folder, c.file);
        ASSERT_GT(id, 0);
        select({ folder + c.file });
        // The picture is put on the ImageBoard and the clipboard first, so the test can check that
        // both follow the new name.
        imageBoard->CopyToImageBoard();
        clipboard->CopyToClipboard(false);
        // Made before the command, so it counts only this rename.
        QSignalSpy renamed(operations.get(), &TFileOperations::FileRenamed);
        prompts->proposed.clear();
        prompts->names = c.answers;
        messages.clear();
        operations->aFileRenameExecute();

        const QString result = QString::fromLatin1(c.result);
        EXPECT_EQ(prompts->proposed.value(0), c.proposal);
        QStringList expected { result, "taken.jpg" };
        expected.sort();
        EXPECT_EQ(filesIn(folder), expected);
        EXPECT_EQ(messages.isEmpty(), !c.message) << messages.join('\n').toStdString();
        EXPECT_EQ(
            catalogue.scalar(
                QStringLiteral("SELECT COUNT(*) FROM FILES WHERE ID = %1 AND FILENAME = '%2'").arg(id).arg(result)),
            1);
        // Everything that names the file follows it.
        EXPECT_GE(state->ShownFiles().IndexOf(folder + result), 0);
        EXPECT_GE(state->SourceFiles().IndexOf(folder + result), 0);
        EXPECT_EQ(imageBoard->ImageBoardFiles(), QStringList { folder + result });
        EXPECT_EQ(board->topLevelItem(0)->text(0), result);
        ASSERT_EQ(clipboard->ClipboardFiles().size(), 1);
        EXPECT_EQ(clipboard->ClipboardFiles()[0].Path, folder + result);
        // FileRenamed is emitted once for a real rename, and not at all when the name stays,
        // whether refused or unchanged.
        EXPECT_EQ(renamed.size(), result == QLatin1String(c.file) ? 0 : 1);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        // The board keeps its items across cases, so it is cleared for the next one.
        imageBoard->List()->clear();
    }
}

TEST_F(FileCommands, RenameOfAFileWithoutExtensionProposesAndKeepsTheWholeName)
{
    // Only the catalogue lists such a file: an album shows it.
    const std::int32_t album = AddAlbum(QStringLiteral("Scans"), 0);
    // The folder is made empty, and the file is written afterwards without a suffix.
    const QString folder = makeFolder(QStringLiteral("noext"), {});
    ASSERT_TRUE(vimbrel::test::writeJpeg(folder + "scan", vimbrel::test::jpegSpec(16, 12)));
    // The row puts the file in the album, which is how it comes to be shown.
    const std::int32_t id = catalogue.addFileRow(folder, "scan", album, QDateTime::currentDateTime());
    openAlbum(album);
    select({ folder + "scan" });
    prompts->names = QStringList { "scan 2" };
    operations->aFileRenameExecute();
    // With no suffix the whole name is offered, and the new name is used as typed, with nothing
    // appended.
    EXPECT_EQ(prompts->proposed, QStringList { "scan" });
    EXPECT_EQ(filesIn(folder), QStringList { "scan 2" });
    EXPECT_EQ(rowValue("ID", folder, "scan 2"), id);
    EXPECT_EQ(shownNames(), QStringList { "scan 2" });
    // The grid's own file name for the entry follows the rename too.
    EXPECT_EQ(views->Grid()->fileName(state->ShownFiles().IndexOf(folder + "scan 2")), folder + "scan 2");
}

TEST_F(FileCommands, RenameLeavesAFileThatIsNoLongerShownWhenThePromptCloses)
{
    const QString first = makeFolder(QStringLiteral("first"), { "a.jpg", "b.jpg" });
    const QString second = makeFolder(QStringLiteral("second"), { "c.jpg" });
    open(first);
    select({ first + "a.jpg" });
    // Another start hands over a folder while the prompt is open.
    prompts->whileAsking = [&] { open(second); };
    prompts->names = QStringList { "renamed" };
    operations->aFileRenameExecute();
    EXPECT_EQ(filesIn(first), (QStringList { "a.jpg", "b.jpg" }));
    EXPECT_EQ(shownNames(), QStringList { "c.jpg" });
    EXPECT_GE(state->ShownFiles().IndexOf(second + "c.jpg"), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The same list read again meanwhile: the file is found anew and renamed.
    open(first);
    select({ first + "b.jpg" });
    // Reading the same folder again while the prompt is open still finds b.jpg by its path, and
    // the rename goes ahead.
    prompts->whileAsking = [&] { reread(); };
    prompts->names = QStringList { "renamed" };
    operations->aFileRenameExecute();
    EXPECT_EQ(filesIn(first), (QStringList { "a.jpg", "renamed.jpg" }));
    EXPECT_TRUE(shownNames().contains("renamed.jpg"));
}

TEST_F(FileCommands, RemovalFromAnAlbumTouchesNoOtherListShownWhenTheQuestionCloses)
{
    const std::int32_t first = AddAlbum(QStringLiteral("First"), 0);
    const std::int32_t second = AddAlbum(QStringLiteral("Second"), 0);
    const QString folder = makeFolder(QStringLiteral("albums"), { "a.jpg", "b1.jpg", "b2.jpg", "b3.jpg" });
    catalogue.addFileRow(folder, "a.jpg", first, QDateTime::currentDateTime());
    for (const char *name : { "b1.jpg", "b2.jpg", "b3.jpg" }) {
        catalogue.addFileRow(folder, name, second, QDateTime::currentDateTime());
    }
    openAlbum(first);
    select({ folder + "a.jpg" });
    // The answer removes a.jpg from the album only, but while the question is open the second
    // album is opened instead.
    prompts->deleteAnswer = kDeleteFromPlace;
    prompts->whileAsking = [&] { openAlbum(second); };
    operations->DeleteFiles();
    prompts->whileAsking = {};
    // Leaving the album writes its records back.
    open(folder);
    for (const char *name : { "b1.jpg", "b2.jpg", "b3.jpg" }) {
        EXPECT_EQ(rowValue("CATEGORYID", folder, name), second) << name;
    }
    // a.jpg was no longer shown when the question closed, and it keeps its album.
    EXPECT_EQ(rowValue("CATEGORYID", folder, "a.jpg"), first);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(FileCommands, RenameOnAReadOnlyDiskChangesNothingAndSaysWhy)
{
    // A private tmpfs of 1 << 20 = 1048576 bytes; the test is skipped where one cannot be made.
    vimbrel::test::PrivateTmpfs disk(1 << 20);
    if (!disk.available()) {
        GTEST_SKIP() << disk.whyNot().toStdString();
    }
    const QString folder = disk.path() + "/";
    ASSERT_TRUE(vimbrel::test::writeJpeg(folder + "a.jpg", vimbrel::test::jpegSpec(16, 12)));
    open(folder);
    select({ folder + "a.jpg" });
    // Remounted read-only only after the folder has been read, so the listing worked and only the
    // rename meets the read-only disk.
    ASSERT_TRUE(disk.remountReadOnly());
    prompts->names = QStringList { "b" };
    operations->aFileRenameExecute();
    EXPECT_EQ(filesIn(folder), QStringList { "a.jpg" });
    EXPECT_EQ(rows(folder, "a.jpg"), 1);
    EXPECT_EQ(rows(folder, "b.jpg"), 0);
    EXPECT_EQ(shownNames(), QStringList { "a.jpg" });
    // Exactly one error is reported, and it names the file.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("a.jpg")) << errors[0].toStdString();
}

TEST_F(FileCommands, ARenameTheCatalogueRefusesPutsTheFileBack)
{
    // A catalogue trigger raises E_REFUSED for any update that sets FILENAME to boom.jpg, so only
    // the catalogue's part of the rename fails.
    catalogue.exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by the test'"));
    catalogue.exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR FILES BEFORE UPDATE AS BEGIN "
                                  "IF (NEW.FILENAME = 'boom.jpg') THEN EXCEPTION E_REFUSED; END"));
    const QString folder = makeFolder(QStringLiteral("refuse"), { "a.jpg" });
    open(folder);
    select({ folder + "a.jpg" });
    prompts->names = QStringList { "boom" };
    operations->aFileRenameExecute();
    // The file on disk is a.jpg again and the row is unchanged. The error carries the exception's
    // message.
    EXPECT_EQ(filesIn(folder), QStringList { "a.jpg" });
    EXPECT_EQ(rows(folder, "a.jpg"), 1);
    EXPECT_EQ(shownNames(), QStringList { "a.jpg" });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("refused by the test")) << errors[0].toStdString();
}

TEST_F(FileCommands, DeleteFollowsTheSourceTheStoredAnswerAndTheConfirmation)
{
    struct Case {
        const char *name;
        bool album; // else the folder source
        std::uint8_t stored; // CategoryDel
        bool confirm; // ConfirmDelete
        bool trash; // UseRecycleBin / CategoryUseRecycleBin
        int answer; // the question's answer: 0 Cancel (No), 1 place only, 2 disk
        bool dontAsk;
        // What happens to the picture.
        enum { Kept, LeftAlbum, Trashed, Gone } expected;
        int questions; // deletion windows asked
        int boxes; // message boxes shown
        std::uint8_t storedAfter;
    };
    // In the folder source the question is a message box (boxes 1) following answer, and the
    // deletion window is never used. In the album source the window is asked only when nothing is
    // stored (CategoryDel 0), and "don't ask again" stores the answer, 2 in the sixth case.
    // Without confirmation the file goes at once, for good when the trash is off.
    const Case cases[] = {
        { "folder, confirmed, to the trash", false, 0, true, true, 2, false, Case::Trashed, 0, 1, 0 },
        { "folder, not confirmed", false, 0, true, true, 0, false, Case::Kept, 0, 1, 0 },
        { "folder, no confirmation, for good", false, 0, false, false, 0, false, Case::Gone, 0, 0, 0 },
        { "album, asked: album only", true, 0, true, true, 1, false, Case::LeftAlbum, 1, 0, 0 },
        { "album, asked: cancelled", true, 0, true, true, 0, false, Case::Kept, 1, 0, 0 },
        { "album, asked: disk, don't ask again", true, 0, true, true, 2, true, Case::Trashed, 1, 0, 2 },
        { "album, stored: disk for good", true, 2, true, false, 0, false, Case::Gone, 0, 0, 2 },
        { "album, stored: album only", true, 1, true, true, 0, false, Case::LeftAlbum, 0, 0, 1 },
    };
    // One album serves all cases; each case's row is taken out of it at the end of the loop, so
    // the album shows one picture at a time.
    const std::int32_t album = AddAlbum(QStringLiteral("Trips"), 0);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder
            = makeFolder(QStringLiteral("del%1").arg(n), { QStringLiteral("p%1.jpg").arg(n), "other.jpg" });
        // n names the folder first and is increased here, so case 0 works on del0/p0.jpg and case
        // 1 on del1/p1.jpg. The distinct names keep a file trashed by an earlier case out of this
        // case's trash check.
        const QString name = QStringLiteral("p%1.jpg").arg(n++);
        const QString path = folder + name;
        const std::int32_t id = catalogue.addFileRow(folder, name, album, QDateTime::currentDateTime());
        // A person row shows that tags go with the row, and stay when the file stays.
        tag(id);
        settings.ConfirmDelete = c.confirm;
        settings.UseRecycleBin = c.trash;
        settings.CategoryUseRecycleBin = c.trash;
        settings.CategoryDel = c.stored;
        if (c.album) {
            openAlbum(album);
        } else {
            open(folder);
        }
        select({ path });
        prompts->deleteQuestions = 0;
        // The deletion window answers only in the album source; in the folder source it would
        // cancel.
        prompts->deleteAnswer = c.album ? c.answer : 0;
        prompts->dontAsk = c.dontAsk;
        messages.clear();
        // The message box gets Yes for any non-zero answer.
        messageAnswer = c.answer == 0 ? QMessageBox::No : QMessageBox::Yes;
        operations->DeleteFiles();

        EXPECT_EQ(prompts->deleteQuestions, c.questions);
        EXPECT_EQ(messages.size(), c.boxes) << messages.join('\n').toStdString();
        EXPECT_EQ(settings.CategoryDel, c.storedAfter);
        // Kept and LeftAlbum leave the file, its row and its tag; Trashed and Gone remove all
        // three, and only Kept stays shown.
        const bool onDisk = c.expected == Case::Kept || c.expected == Case::LeftAlbum;
        EXPECT_EQ(QFileInfo::exists(path), onDisk);
        // A trashed file is looked for by name under the home trash's files folder.
        EXPECT_EQ(QFileInfo::exists(vimbrel::shell::homeTrashFolder() + "/files/" + name), c.expected == Case::Trashed);
        EXPECT_EQ(rows(folder, name), onDisk ? 1 : 0);
        EXPECT_EQ(tagRows(id), onDisk ? 1 : 0);
        EXPECT_EQ(state->ShownFiles().IndexOf(path) >= 0, c.expected == Case::Kept);
        if (onDisk) {
            EXPECT_EQ(rowValue("CATEGORYID", folder, name), c.expected == Case::LeftAlbum ? 0 : album);
        }
        // The other picture in the folder is never touched.
        EXPECT_TRUE(QFileInfo::exists(folder + "other.jpg"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        // Leave the album with the picture that stayed in it.
        catalogue.exec(QStringLiteral("UPDATE FILES SET CATEGORYID = 0 WHERE ID = %1").arg(id));
    }
}

TEST_F(FileCommands, AFileTheTrashRefusesStaysWithItsRowUnlessDeletedForGood)
{
    // A file where the trash's files folder belongs: no trash can be made.
    const QString trashFiles = vimbrel::shell::homeTrashFolder() + "/files";
    // A plain file where the trash's files folder goes means the trash cannot be made.
    QDir(trashFiles).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(vimbrel::shell::homeTrashFolder()));
    QFile blocker(trashFiles);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings.ConfirmDelete = false;
    settings.UseRecycleBin = true;
    const QString folder = makeFolder(QStringLiteral("refused"), { "a.jpg" });
    open(folder);
    const std::int32_t id = rowId(folder, "a.jpg");
    tag(id);

    select({ folder + "a.jpg" });
    // No to the question about the trash keeps everything: the file, its row, its tag and its
    // place in the list.
    messageAnswer = QMessageBox::No;
    operations->DeleteFiles();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("trash")) << messages[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "a.jpg"));
    EXPECT_EQ(rows(folder, "a.jpg"), 1);
    EXPECT_EQ(tagRows(id), 1);
    EXPECT_EQ(shownNames(), QStringList { "a.jpg" });

    select({ folder + "a.jpg" });
    // Yes deletes the file for good instead. Row and tag go with it, and no trash info is written.
    messageAnswer = QMessageBox::Yes;
    operations->DeleteFiles();
    // The blocking file is removed so later tests can use the trash.
    QFile::remove(trashFiles);
    EXPECT_FALSE(QFileInfo::exists(folder + "a.jpg"));
    EXPECT_EQ(rows(folder, "a.jpg"), 0);
    EXPECT_EQ(tagRows(id), 0);
    EXPECT_TRUE(shownNames().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(vimbrel::shell::homeTrashFolder() + "/info/a.jpg.trashinfo"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(FileCommands, DeletingTakesTheFileOffTheImageBoardTheClipboardAndTellsTheSearch)
{
    settings.ConfirmDelete = false;
    const QString folder = makeFolder(QStringLiteral("everywhere"), { "a.jpg", "b.jpg" });
    open(folder);
    select({ folder + "a.jpg", folder + "b.jpg" });
    imageBoard->CopyToImageBoard();
    // Both pictures are on the board and the clipboard (true is the cut form, as in the move test)
    // before one is deleted.
    clipboard->CopyToClipboard(true);
    // Made after the copies, so it sees only the deletion.
    QSignalSpy deleted(operations.get(), &TFileOperations::FilesDeleted);
    select({ folder + "a.jpg" });
    operations->DeleteFiles();
    EXPECT_EQ(imageBoard->ImageBoardFiles(), QStringList { folder + "b.jpg" });
    ASSERT_EQ(clipboard->ClipboardFiles().size(), 1);
    EXPECT_EQ(clipboard->ClipboardFiles()[0].Path, folder + "b.jpg");
    ASSERT_EQ(deleted.size(), 1);
    // FilesDeleted is emitted once with the deleted paths, here only a.jpg.
    EXPECT_EQ(deleted[0][0].toStringList(), QStringList { folder + "a.jpg" });
    EXPECT_EQ(shownNames(), QStringList { "b.jpg" });
}

TEST_F(FileCommands, CutThenPasteMovesOnceAndTheRowKeepsItsRatingAlbumAndTags)
{
    const std::int32_t album = AddAlbum(QStringLiteral("Alps"), 0);
    const QString from = makeFolder(QStringLiteral("from"), { "a.jpg", "b.jpg" });
    const QString to = makeFolder(QStringLiteral("to"), {});
    open(from);
    const std::int32_t id = rowId(from, "a.jpg");
    // Rating, album and one tag are put on the row directly. reread then makes the shown records
    // match, so the move is checked against them.
    catalogue.exec(QStringLiteral("UPDATE FILES SET RATING = 4, CATEGORYID = %1 WHERE ID = %2").arg(album).arg(id));
    tag(id);
    reread(); // the records now hold what the catalogue says

    select({ from + "a.jpg" });
    // true cuts, so the paste moves the file.
    clipboard->CopyToClipboard(true);
    open(to);
    // The paste reads the destination again, which is why it is waited for.
    waitFor([&] { clipboard->PasteFromClipboard(); });
    EXPECT_EQ(filesIn(to), QStringList { "a.jpg" });
    EXPECT_EQ(filesIn(from), QStringList { "b.jpg" });
    // A cut is used up by its paste, so the clipboard is empty.
    EXPECT_TRUE(clipboard->ClipboardFiles().isEmpty());
    // The destination was read again: the picture came with its row.
    ASSERT_EQ(shownNames(), QStringList { "a.jpg" });
    const TImageFileInfo *moved = state->ShownFiles().Objects(state->ShownFiles().IndexOf(to + "a.jpg"));
    EXPECT_EQ(moved->ID, id);
    EXPECT_EQ(moved->Rating, 4);
    EXPECT_EQ(moved->CategoryID, album);
    // The tag may land among listed or unlisted people; only their sum of 1 is checked.
    EXPECT_EQ(moved->People.size() + moved->UnlistedPeople.size(), 1u);
    // Moving does not copy the row: there is one a.jpg row in the whole catalogue.
    EXPECT_EQ(catalogue.scalar("SELECT COUNT(*) FROM FILES WHERE FILENAME = 'a.jpg'"), 1);

    // Nothing is left to paste a second time; a copy can be pasted into several folders.
    const int runs = runner->runs;
    // With the clipboard empty, nothing runs the copy engine.
    clipboard->PasteFromClipboard();
    EXPECT_EQ(runner->runs, runs);
    select({ to + "a.jpg" });
    // false copies. A copy stays on the clipboard after each paste, so it can be pasted into from
    // and into third in turn.
    clipboard->CopyToClipboard(false);
    const QString third = makeFolder(QStringLiteral("third"), {});
    open(from);
    waitFor([&] { clipboard->PasteFromClipboard(); });
    open(third);
    waitFor([&] { clipboard->PasteFromClipboard(); });
    EXPECT_EQ(filesIn(from), (QStringList { "a.jpg", "b.jpg" }));
    EXPECT_EQ(filesIn(third), QStringList { "a.jpg" });
    EXPECT_EQ(filesIn(to), QStringList { "a.jpg" });
    EXPECT_EQ(clipboard->ClipboardFiles().size(), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(FileCommands, AMoveOverwritingThenCancelledKeepsTheRowsOfWhatWasDoneOnly)
{
    const QString from = makeFolder(QStringLiteral("src"), { "a.jpg", "b.jpg", "c.jpg" });
    const QString to = makeFolder(QStringLiteral("dst"), { "a.jpg" });
    open(to);
    // The row of the file about to be overwritten is tagged, to see what happens to it.
    const std::int32_t overwritten = rowId(to, "a.jpg");
    tag(overwritten);
    open(from);
    const std::int32_t a = rowId(from, "a.jpg");
    // a.jpg gets rating 5 and the others 2, so each row can be told apart after the move.
    catalogue.exec(QStringLiteral("UPDATE FILES SET RATING = 5 WHERE ID = %1").arg(a));
    catalogue.exec(QStringLiteral("UPDATE FILES SET RATING = 2 WHERE FILENAME IN ('b.jpg', 'c.jpg')"));
    reread();

    select({ from + "a.jpg", from + "b.jpg", from + "c.jpg" });
    imageBoard->CopyToImageBoard();
    // The runner chooses dst as the destination and overwrites without asking.
    runner->destination = to;
    runner->mode = kOverwrite;
    // Cancelled while the first file moves: the run stops before the second.
    runner->cancelAtFile = 0;
    waitFor([&] { operations->CopyMoveToFolder(true); });

    EXPECT_EQ(filesIn(to), QStringList { "a.jpg" });
    EXPECT_EQ(filesIn(from), (QStringList { "b.jpg", "c.jpg" }));
    // The overwritten file's row does not survive beside the moved one. There is one a.jpg row,
    // with the moved row's id and rating, and the old row's tag is gone.
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES WHERE FILENAME = 'a.jpg'")), 1);
    EXPECT_EQ(rowId(to, "a.jpg"), a);
    EXPECT_EQ(rowValue("RATING", to, "a.jpg"), 5);
    EXPECT_EQ(tagRows(overwritten), 0);
    // The files not reached keep their rows in the source folder, and none are made in the
    // destination.
    EXPECT_EQ(rows(from, "b.jpg"), 1);
    EXPECT_EQ(rows(from, "c.jpg"), 1);
    EXPECT_EQ(rows(to, "b.jpg"), 0);
    // The folder shown was read again; the ImageBoard names the moved picture where it is now.
    EXPECT_EQ(shownNames(), (QStringList { "b.jpg", "c.jpg" }));
    // The ImageBoard item of the moved picture now points into dst, and its folder id is dst's
    // catalog id.
    EXPECT_EQ(imageBoard->ImageBoardFiles(), (QStringList { to + "a.jpg", from + "b.jpg", from + "c.jpg" }));
    EXPECT_EQ(TImageBoard::ItemFolderID(board->topLevelItem(0)), GetCatalogID(to));
    open(to);
    ASSERT_EQ(shownNames(), QStringList { "a.jpg" });
    EXPECT_EQ(state->ShownFiles().Objects(state->ShownFiles().IndexOf(to + "a.jpg"))->Rating, 5);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(FileCommands, ImageBoardKeepsEachPictureOnceAndTicksWhatWasSentLast)
{
    const QString folder = makeFolder(QStringLiteral("board"), { "a.jpg", "b.jpg", "c.jpg" });
    open(folder);
    select({ folder + "a.jpg", folder + "b.jpg" });
    imageBoard->CopyToImageBoard();
    select({ folder + "b.jpg", folder + "c.jpg" });
    imageBoard->CopyToImageBoard();
    // Sending the same pair a second time adds nothing and changes no ticks.
    imageBoard->CopyToImageBoard();
    EXPECT_EQ(imageBoard->ImageBoardFiles(), (QStringList { folder + "a.jpg", folder + "b.jpg", folder + "c.jpg" }));
    const auto ticks = [this] {
        QString out;
        for (int i = 0; i < board->topLevelItemCount(); ++i) {
            out += board->topLevelItem(i)->checkState(0) == Qt::Checked ? 'x' : '-';
        }
        return out;
    };
    // Only what was sent last is ticked: b and c, not a.
    EXPECT_EQ(ticks(), "-xx");
    // The second column holds the folder path.
    EXPECT_EQ(board->topLevelItem(1)->text(1), folder);
    EXPECT_EQ(TImageBoard::ItemFolderID(board->topLevelItem(1)), GetCatalogID(folder));

    imageBoard->ImageBoardInvertChecks();
    EXPECT_EQ(ticks(), "x--");
    // Items 1 and 2 stay selected for the check and uncheck calls that follow.
    board->topLevelItem(1)->setSelected(true);
    board->topLevelItem(2)->setSelected(true);
    imageBoard->ImageBoardCheckSelected();
    EXPECT_EQ(ticks(), "xxx");
    imageBoard->ImageBoardUncheckSelected();
    EXPECT_EQ(ticks(), "x--");
    imageBoard->ImageBoardCheckAll();
    EXPECT_EQ(ticks(), "xxx");
    imageBoard->ImageBoardUncheckAll();
    EXPECT_EQ(ticks(), "---");

    // Taking the selected items off the board only, the answer remembered for the next question.
    prompts->deleteAnswer = kDeleteFromPlace;
    imageBoard->DeleteFromImageBoard();
    EXPECT_EQ(imageBoard->ImageBoardFiles(), QStringList { folder + "a.jpg" });
    EXPECT_EQ(filesIn(folder), (QStringList { "a.jpg", "b.jpg", "c.jpg" }));
    prompts->deleteAnswer = 0;
    imageBoard->ClearImageBoard();
    // The cancelled clear was offered the earlier place-only answer as its preselection, and the
    // board kept a.jpg.
    EXPECT_EQ(prompts->preselected, kDeleteFromPlace);
    EXPECT_EQ(imageBoard->ImageBoardFiles(), QStringList { folder + "a.jpg" });
}

TEST_F(FileCommands, ClearingTheImageBoardWithTheStoredDiskAnswerDeletesThePicturesWithoutAsking)
{
    // With a stored disk answer and no trash, the clear deletes the board's pictures for good
    // without asking.
    settings.ImageBoardDel = kDeleteFromDisk;
    settings.ImageBoardUseRecycleBin = false;
    const QString folder = makeFolder(QStringLiteral("wipe"), { "a.jpg", "b.jpg", "c.jpg" });
    open(folder);
    const std::int32_t a = rowId(folder, "a.jpg");
    tag(a);
    select({ folder + "a.jpg", folder + "b.jpg" });
    imageBoard->CopyToImageBoard();
    imageBoard->ClearImageBoard();
    EXPECT_EQ(prompts->deleteQuestions, 0);
    EXPECT_TRUE(imageBoard->ImageBoardFiles().isEmpty());
    EXPECT_EQ(filesIn(folder), QStringList { "c.jpg" });
    // a.jpg's row and tag go with the file; c.jpg was never on the board and stays.
    EXPECT_EQ(rows(folder, "a.jpg"), 0);
    EXPECT_EQ(tagRows(a), 0);
    EXPECT_EQ(shownNames(), QStringList { "c.jpg" });
}

TEST_F(FileCommands, PastingIntoAnAlbumGivesTheAlbumAndMakesTheRowOfAPictureWithoutOne)
{
    const std::int32_t album = AddAlbum(QStringLiteral("Best"), 0);
    const QString folder = makeFolder(QStringLiteral("paste"), { "a.jpg", "b.jpg" });
    open(folder);
    select({ folder + "a.jpg", folder + "b.jpg" });
    imageBoard->CopyToImageBoard();
    // Cut to the clipboard, yet the paste target is an album, and the test expects no move.
    clipboard->CopyToClipboard(true);
    // b.jpg loses its row meanwhile.
    catalogue.exec(QStringLiteral("DELETE FROM FILES WHERE FILENAME = 'b.jpg'"));
    openAlbum(album);
    EXPECT_TRUE(shownNames().isEmpty());

    // b.jpg's board item is unticked, so the board paste gives the album only a.jpg.
    board->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    imageBoard->PasteFromImageBoard();
    EXPECT_EQ(shownNames(), QStringList { "a.jpg" });
    EXPECT_EQ(rowValue("CATEGORYID", folder, "a.jpg"), album);
    clipboard->PasteFromClipboard();
    // The clipboard paste adds b.jpg with a new row in the album, and a.jpg is not added twice.
    EXPECT_EQ(shownNames(), (QStringList { "a.jpg", "b.jpg" }));
    EXPECT_EQ(rows(folder, "b.jpg"), 1);
    EXPECT_EQ(rowValue("CATEGORYID", folder, "b.jpg"), album);
    EXPECT_EQ(views->Grid()->count(), 2);
    // No file was copied or moved, and the clipboard keeps its entries.
    EXPECT_EQ(filesIn(folder), (QStringList { "a.jpg", "b.jpg" }));
    EXPECT_EQ(clipboard->ClipboardFiles().size(), 2);
    EXPECT_EQ(runner->runs, 0);
    // Opening the album again reads both pictures from the catalogue.
    openAlbum(album);
    EXPECT_EQ(shownNames(), (QStringList { "a.jpg", "b.jpg" }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(FileCommands, InThe3DViewRenameAndDeleteKeepTheListAndTheThumbnailCacheInStep)
{
    settings.ConfirmDelete = false;
    const QString folder = makeFolder(QStringLiteral("scene"), { "a.jpg", "b.jpg" });
    open(folder);
    // Made before the 3D view starts loading thumbnails, so no load is missed.
    QSignalSpy loaded(&browsing->Thumbs(), &vimbrel::workers::Thumbnails::ThumbnailLoaded);
    views->Show3DView();
    TCash &cash = browsing->Thumbs().Cash();
    // Waits one load at a time until the cache holds both pictures; each wait fails after 20
    // seconds.
    while (!cash.HasFile(folder + "a.jpg") || !cash.HasFile(folder + "b.jpg")) {
        ASSERT_TRUE(loaded.wait(20000));
    }
    // The selection is made in the list view's selection model, whole rows, by shown-list index.
    const auto selectRow = [this](const QString &path) {
        list->selectionModel()->clearSelection();
        list->selectionModel()->select(list->model()->index(state->ShownFiles().IndexOf(path), 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };

    selectRow(folder + "a.jpg");
    prompts->names = QStringList { "c" };
    operations->aFileRenameExecute();
    // The cache entry moves with the rename: the new path is cached and the old one no longer is.
    EXPECT_TRUE(cash.HasFile(folder + "c.jpg"));
    EXPECT_FALSE(cash.HasFile(folder + "a.jpg"));
    // The list model's first column shows the new name.
    EXPECT_EQ(list->model()->index(state->ShownFiles().IndexOf(folder + "c.jpg"), 0).data().toString(), "c.jpg");

    selectRow(folder + "b.jpg");
    operations->DeleteFiles();
    EXPECT_FALSE(cash.HasFile(folder + "b.jpg"));
    EXPECT_EQ(shownNames(), QStringList { "c.jpg" });
    // The list model and the shown list hold the same number of entries after the deletion.
    EXPECT_EQ(views->ListModel()->ItemCount(), state->ShownFiles().Count());
    EXPECT_EQ(filesIn(folder), QStringList { "c.jpg" });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
