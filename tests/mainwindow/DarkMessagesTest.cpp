// The main window over a real catalogue and real folders: messages from later starts and from outside, the key
// hook for File Info, the history commands and sorting.
#include "catalogue/workers/SortObject.h"
#include "core/HistoryList.h"
#include "core/ExternalProgs.h"
#include "core/Wallpaper.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/ExternalEditors.h"
#include "mainwindow/WallpaperCommands.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/FolderTreeModel.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "platform/registry/Registry.h"
#include "platform/shell/InstanceMessage.h"
#include "platform/shell/MessageReceiver.h"
#include "platform/shell/ProgramLauncher.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"
#include "mainwindow/WindowSettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QMimeData>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using vimbrel::mainwindow::MainSettings;
using vimbrel::registry::Registry;
using vimbrel::shell::InstanceMessage;
using vimbrel::shell::MessageReceiver;

namespace {

// The entry names of a list in order, including ".." and subfolders where the list holds them.
QStringList shownNames(const TImageFileList &list)
{
    QStringList out;
    for (const auto &entry : list) {
        out.append(entry.Info->FileName);
    }
    return out;
}

// Each test gets a temporary catalogue that the window settings name, a temporary root for picture
// folders, and a message receiver. The receiver exists before the window, so messages can arrive
// before the window does.
class DarkWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue.open();
        writeWindowSettings(catalogue.path());
        root = vimbrel::test::makeTempFolder(QStringLiteral("dark"));
        splash = std::make_unique<TfrmSplash>(nullptr, nullptr, 0);
        selectBase = std::make_unique<TfrmSelectBase>();
        // Held by a QPointer: if the window deletes the receiver, the pointer reads null, and
        // TearDown's delete of null does nothing.
        receiver = new MessageReceiver;
    }

    void TearDown() override
    {
        // The window goes first, so it no longer uses the receiver when the receiver is deleted.
        dark.reset();
        delete receiver.data();
    }

    // The window as the entry makes it: created, given the receiver, then shown.
    void start(const QString &commandLine = {})
    {
        dark = std::make_unique<TfrmDark>(splash.get(), selectBase.get(), commandLine);
        // An ASSERT in a void helper returns only from the helper; the test itself goes on.
        ASSERT_FALSE(dark->StartupStopped());
        // Adopted before show, so messages kept while starting are handled after the window's
        // first folder.
        dark->AdoptMessageReceiver(receiver);
        // A focused tree without a current item would open its first folder.
        dark->drkTreeFolders->setFocusPolicy(Qt::ClickFocus);
        dark->show();
    }

    QString makeFolder(const QString &name, const QStringList &pictures)
    {
        // Ends with "/", the form in which CurrentFolder reports folders.
        const QString path = root + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(path);
        for (const QString &picture : pictures) {
            EXPECT_TRUE(vimbrel::test::writeJpeg(path + picture, vimbrel::test::jpegSpec(32, 24)));
        }
        return path;
    }

    // Delivers a message as the single-instance server does and waits for the folder list it causes.
    void deliverAndWait(const InstanceMessage &message)
    {
        // The spy exists before delivery, so a report that comes at once is not missed. The wait
        // gives up after 20 seconds.
        QSignalSpy opened(&dark->State(), &TBrowsingState::ReportHandled);
        receiver->deliver(message);
        ASSERT_TRUE(opened.wait(20000));
    }

    void openFolder(const QString &path)
    {
        QSignalSpy opened(&dark->State(), &TBrowsingState::ReportHandled);
        dark->Browsing->Folders().SetFolderTreePath(path);
        ASSERT_TRUE(opened.wait(20000)) << path.toStdString();
    }

    // Grid indexes match ShownFiles indexes, which the tests compare through IndexOf.
    QList<int> gridSelection() const { return dark->Browsing->Views().Grid()->selectedIndexes(); }

    vimbrel::test::TempCatalogue catalogue;
    QString root;
    std::unique_ptr<TfrmSplash> splash;
    std::unique_ptr<TfrmSelectBase> selectBase;
    QPointer<MessageReceiver> receiver;
    std::unique_ptr<TfrmDark> dark;
};

} // namespace

TEST_F(DarkWindow, LaterStartsOpenTheirFileSelectedAndReadTheShownFolderAgain)
{
    const QString a = makeFolder(QStringLiteral("a"), { "a1.jpg", "a2.jpg" });
    const QString b = makeFolder(QStringLiteral("b"), { "b1.jpg", "b2.jpg", "b3.jpg" });

    // Handed over while this instance was starting: kept, then handled after the window's own first folder.
    receiver->deliver(InstanceMessage::copyData(b + "b2.jpg"));
    {
        // The command line opens folder a first. The kept message then moves the window to b with
        // b2.jpg selected, and only then does the spy see the report.
        dark = std::make_unique<TfrmDark>(splash.get(), selectBase.get(), a + "a1.jpg");
        dark->AdoptMessageReceiver(receiver);
        dark->drkTreeFolders->setFocusPolicy(Qt::ClickFocus);
        QSignalSpy opened(&dark->State(), &TBrowsingState::ReportHandled);
        dark->show();
        ASSERT_TRUE(opened.wait(20000));
    }
    // The kept message was taken out of the receiver when it was handled.
    EXPECT_TRUE(receiver->received().isEmpty());
    EXPECT_EQ(dark->State().CurrentFolder(), b);
    EXPECT_EQ(gridSelection(), QList<int> { dark->State().ShownFiles().IndexOf(b + "b2.jpg") });
    EXPECT_TRUE(dark->State().FileToSelect().isEmpty());

    // The folder already shown, while another source is shown: read again (a new file appears), the file
    // selected, the folder source back.
    ASSERT_TRUE(vimbrel::test::writeJpeg(b + "b4.jpg", vimbrel::test::jpegSpec(32, 24)));
    // Another source is made current before the message; folder source 1 is current again
    // afterwards.
    dark->State().SetSourceKind(2);
    // Minimized first, so the check below shows that the message restores the window.
    dark->showMinimized();
    deliverAndWait(InstanceMessage::copyData(b + "b4.jpg"));
    EXPECT_EQ(dark->State().SourceKind(), 1);
    EXPECT_EQ(dark->State().CurrentFolder(), b);
    const int b4 = dark->State().ShownFiles().IndexOf(b + "b4.jpg");
    ASSERT_GE(b4, 0);
    EXPECT_EQ(gridSelection(), QList<int> { b4 });
    EXPECT_FALSE(dark->isMinimized());

    // A record without its terminating zero loses its last byte: the name is the rest.
    InstanceMessage unterminated;
    // The last byte, X, is dropped, which leaves the name of a2.jpg.
    unterminated.data = (a + "a2.jpgX").toUtf8();
    deliverAndWait(unterminated);
    EXPECT_EQ(dark->State().CurrentFolder(), a);
    EXPECT_EQ(gridSelection(), QList<int> { dark->State().ShownFiles().IndexOf(a + "a2.jpg") });

    // A missing file of an existing folder: the folder opens with its first entry current.
    deliverAndWait(InstanceMessage::copyData(b + "gone.jpg"));
    EXPECT_EQ(dark->State().CurrentFolder(), b);
    // Index 0 is "..", the first entry of the folder list.
    EXPECT_EQ(gridSelection(), QList<int> { 0 });
}

TEST_F(DarkWindow, FolderOfAHandedOverFileComparesWithLetterCase)
{
    // Two folders whose names differ only in letter case.
    const QString upper = makeFolder(QStringLiteral("Trip"), { "x.jpg" });
    const QString lower = makeFolder(QStringLiteral("trip"), { "y.jpg", "z.jpg" });
    start();
    openFolder(upper);
    deliverAndWait(InstanceMessage::copyData(lower + "z.jpg"));
    EXPECT_EQ(dark->State().CurrentFolder(), lower);
    EXPECT_EQ(shownNames(dark->State().ShownFiles()), (QStringList { "..", "y.jpg", "z.jpg" }));
    // Index 2 is z.jpg, after ".." and y.jpg.
    EXPECT_EQ(gridSelection(), QList<int> { 2 });
}

TEST_F(DarkWindow, HandedOverNamesThatReachNoFolderChangeNothing)
{
    const QString a = makeFolder(QStringLiteral("a"), { "a1.jpg" });
    start();
    openFolder(a);
    // A folder that does not exist, a relative name and an empty name: none reaches a folder.
    const QString cases[] = { root + "/missing/x.jpg", "relative/a1.jpg", "" };
    for (const QString &name : cases) {
        receiver->deliver(InstanceMessage::copyData(name));
        // Checked right after delivery: a name that started a read would show here, and none may.
        EXPECT_FALSE(dark->State().IsReading()) << name.toStdString();
        EXPECT_EQ(dark->State().CurrentFolder(), a) << name.toStdString();
        EXPECT_TRUE(dark->State().FileToSelect().isEmpty()) << name.toStdString();
    }
    // A folder named without its trailing "/" is an entry of its parent, which opens with it selected.
    deliverAndWait(InstanceMessage::copyData(root + "/a"));
    // The parent is reported with its trailing slash.
    EXPECT_EQ(dark->State().CurrentFolder(), root + "/");
    EXPECT_EQ(gridSelection(), QList<int> { dark->State().ShownFiles().IndexOf(root + "/a") });
}

TEST_F(DarkWindow, FolderRefreshReadsAgainOnlyInTheIdleFolderSource)
{
    const QString a = makeFolder(QStringLiteral("a"), { "a1.jpg" });
    start();
    openFolder(a);
    ASSERT_TRUE(vimbrel::test::writeJpeg(a + "a2.jpg", vimbrel::test::jpegSpec(32, 24)));
    QDir().mkpath(a + "sub");

    struct Case {
        bool idle;
        std::uint8_t source;
    };
    // Each case has the command busy or a source other than 1. No refresh may read the folder
    // again, so the new a2.jpg and sub stay unseen.
    for (const Case c : { Case { false, 1 }, Case { true, 0 }, Case { true, 2 }, Case { true, 3 } }) {
        dark->State().SetCommandIdle(c.idle);
        dark->State().SetSourceKind(c.source);
        receiver->deliver(InstanceMessage::folderRefresh());
        EXPECT_FALSE(dark->State().IsReading()) << c.idle << int(c.source);
        EXPECT_EQ(shownNames(dark->State().ShownFiles()), (QStringList { "..", "a1.jpg" })) << c.idle << int(c.source);
    }

    dark->State().SetCommandIdle(true);
    dark->State().SetSourceKind(1);
    deliverAndWait(InstanceMessage::folderRefresh());
    EXPECT_EQ(dark->State().CurrentFolder(), a);
    // Once idle in source 1, the refresh reads the folder again and lists the subfolder before the
    // files.
    EXPECT_EQ(shownNames(dark->State().ShownFiles()), (QStringList { "..", "sub", "a1.jpg", "a2.jpg" }));
    // The tree lists the new subfolder too.
    const QModelIndex node = dark->drkTreeFolders->currentIndex();
    ASSERT_EQ(dark->Browsing->Folders().TreeModel()->PathOf(node), a);
    // The one child row is the new "sub".
    EXPECT_EQ(dark->Browsing->Folders().TreeModel()->rowCount(node), 1);
}

TEST_F(DarkWindow, KeyReleasedInTheGridRefreshesFileInfo)
{
    start();
    int refreshes = 0;
    QObject::connect(&dark->Browsing->Views(), &TBrowseViews::RefreshFileInfoRequested, [&refreshes] { ++refreshes; });
    // The window is made active so that the grid can really take focus.
    QApplication::setActiveWindow(dark.get());
    QWidget *grid = dark->Browsing->Views().Grid();
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    QTest::keyRelease(grid, Qt::Key_Right);
    EXPECT_EQ(refreshes, 1);
    // Released elsewhere: nothing.
    dark->drkListFiles->setFocus();
    QTest::keyRelease(dark->drkListFiles, Qt::Key_Right);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(DarkWindow, HistoryGoesBackAndForwardOverVisitedFolders)
{
    const QString first = makeFolder(QStringLiteral("one"), { "1.jpg" });
    const QString second = makeFolder(QStringLiteral("two"), { "2.jpg" });
    const QString third = makeFolder(QStringLiteral("three"), { "3.jpg" });
    start();
    EXPECT_FALSE(dark->aPrevHistory->isEnabled());
    EXPECT_FALSE(dark->aNextHistory->isEnabled());
    EXPECT_FALSE(dark->tbBack->isEnabled());
    for (const QString &folder : { first, second, third }) {
        openFolder(folder);
    }
    EXPECT_TRUE(dark->tbBack->isEnabled());
    EXPECT_FALSE(dark->tbForward->isEnabled());
    // The back tooltip names the entry before the current one.
    EXPECT_EQ(dark->tbBack->toolTip(), second);
    EXPECT_TRUE(dark->tbUp->isEnabled());

    // The ASSERT inside returns only from the lambda.
    const auto back = [this] {
        QSignalSpy opened(&dark->State(), &TBrowsingState::ReportHandled);
        dark->aPrevHistory->trigger();
        ASSERT_TRUE(opened.wait(20000));
    };
    back();
    back();
    EXPECT_EQ(dark->State().CurrentFolder(), first);
    EXPECT_FALSE(dark->aPrevHistory->isEnabled());
    EXPECT_TRUE(dark->aNextHistory->isEnabled());
    EXPECT_EQ(dark->aNextHistory->toolTip(), second);
    EXPECT_EQ(dark->tbForward->toolTip(), second);
    EXPECT_EQ(dark->tbBack->toolTip(), dark->aPrevHistory->text()); // no entry before: the command's name
    // Going back added no entries.
    EXPECT_EQ(dark->FolderNavHistory->HistoryCount(), 3);

    const auto menuTexts = [](QMenu *menu) {
        QStringList texts;
        for (QAction *item : menu->actions()) {
            texts.append(item->text());
        }
        return texts;
    };
    dark->NextMenuPopup();
    // The forward menu lists the later entries in history order.
    EXPECT_EQ(menuTexts(dark->NextMenu), (QStringList { second, third }));
    dark->PrevMenuPopup();
    EXPECT_TRUE(dark->PrevMenu->actions().isEmpty());

    // Choosing the third folder from the forward menu.
    {
        QSignalSpy opened(&dark->State(), &TBrowsingState::ReportHandled);
        // The last action of the forward menu is the third folder.
        dark->NextMenu->actions().last()->trigger();
        ASSERT_TRUE(opened.wait(20000));
    }
    EXPECT_EQ(dark->State().CurrentFolder(), third);
    EXPECT_EQ(dark->FolderNavHistory->CurrentIndex(), 2);
    EXPECT_FALSE(dark->aNextHistory->isEnabled());
    dark->PrevMenuPopup();
    // The back menu lists the nearest entry first.
    EXPECT_EQ(menuTexts(dark->PrevMenu), (QStringList { second, first }));

    // Up selects the parent folder, which then enters the history.
    {
        QSignalSpy opened(&dark->State(), &TBrowsingState::ReportHandled);
        dark->aUp->trigger();
        ASSERT_TRUE(opened.wait(20000));
    }
    EXPECT_EQ(dark->State().CurrentFolder(), root + "/");
    // The parent becomes a fourth entry after the third folder, the current one, so no entries are
    // dropped.
    EXPECT_EQ(dark->FolderNavHistory->HistoryCount(), 4);

    // Outside the folder and album sources the commands do nothing and the menus open empty.
    dark->State().SetSourceKind(2);
    // Called directly, so this is the commands' own check of the source and not just a disabled
    // action.
    dark->aPrevHistoryExecute();
    dark->aUpExecute();
    EXPECT_FALSE(dark->State().IsReading());
    // Still the index of the Up entry.
    EXPECT_EQ(dark->FolderNavHistory->CurrentIndex(), 3);
    dark->PrevMenuPopup();
    EXPECT_TRUE(dark->PrevMenu->actions().isEmpty());
}

namespace {

// The grid's entries by name; folders are pictures without a file and read as "[folder]".
QStringList gridNames(vimbrel::imaging::ThumbnailGrid *grid)
{
    // Folders have no file name in the grid.
    QStringList out;
    for (int i = 0; i < grid->count(); ++i) {
        const QString file = grid->fileName(i);
        out.append(file.isEmpty() ? QStringLiteral("[folder]") : QFileInfo(file).fileName());
    }
    return out;
}

} // namespace

TEST_F(DarkWindow, HeaderClicksAndTheSortBoxSortTheShownFolderAndTheModeIsStored)
{
    const QString folder = makeFolder(QStringLiteral("sizes"), {});
    QDir().mkpath(folder + "sub");
    // Name order a, b, c; size order c, b, a.
    ASSERT_TRUE(vimbrel::test::writeJpeg(folder + "a.jpg", vimbrel::test::jpegSpec(300, 200)));
    ASSERT_TRUE(vimbrel::test::writeJpeg(folder + "b.jpg", vimbrel::test::jpegSpec(120, 90)));
    ASSERT_TRUE(vimbrel::test::writeJpeg(folder + "c.jpg", vimbrel::test::jpegSpec(16, 12)));
    start();
    openFolder(folder);
    TDetailListModel *model = dark->Browsing->Views().ListModel();
    QHeaderView *header = dark->drkListFiles->header();
    EXPECT_EQ(dark->comboSortImages->count(), 13);
    // Setting the index does not emit activated, so the signal is emitted as a user's choice would
    // emit it.
    const auto choose = [this](int item) {
        dark->comboSortImages->setCurrentIndex(item);
        emit dark->comboSortImages->activated(item);
    };

    // Each step gives the expected order, the box index and the header image of each of the six
    // list columns.
    struct Step {
        std::function<void()> action;
        QStringList order; // ShownFiles and the grid
        int box;
        std::array<int, 6> images;
    };
    const QStringList byName { "..", "sub", "a.jpg", "b.jpg", "c.jpg" };
    const QStringList bySizeUp { "..", "sub", "c.jpg", "b.jpg", "a.jpg" };
    const QStringList nameDown { "..", "sub", "c.jpg", "b.jpg", "a.jpg" };
    // Traced: the first click on Size gives box 3 and image 1 on that column, and the second gives
    // box 9 and image 2. Box 6 gives image 2 on column 0 and box 0 gives image 1, while box 12
    // shows no image. The next Size click again starts at box 3.
    const Step steps[] = {
        { [&] { emit header->sectionClicked(TDetailListModel::ColSize); }, bySizeUp, 3, { 0, 0, 0, 1, 0, 0 } },
        { [&] { emit header->sectionClicked(TDetailListModel::ColSize); }, byName, 9, { 0, 0, 0, 2, 0, 0 } },
        { [&] { choose(6); }, nameDown, 6, { 2, 0, 0, 0, 0, 0 } },
        { [&] { choose(0); }, byName, 0, { 1, 0, 0, 0, 0, 0 } },
        // Never arranged by hand: the files keep name order.
        { [&] { choose(12); }, byName, 12, { 0, 0, 0, 0, 0, 0 } },
        { [&] { emit header->sectionClicked(TDetailListModel::ColSize); }, bySizeUp, 3, { 0, 0, 0, 1, 0, 0 } },
        { [&] { emit header->sectionClicked(TDetailListModel::ColSize); }, byName, 9, { 0, 0, 0, 2, 0, 0 } },
    };
    int n = 0;
    for (const Step &step : steps) {
        step.action();
        // Descending by size puts a (the largest) first: the same names as by name.
        EXPECT_EQ(shownNames(dark->State().ShownFiles()), step.order) << "step " << n;
        QStringList grid = step.order;
        // The grid shows the two folder entries without a file name.
        grid.replace(0, "[folder]");
        grid.replace(1, "[folder]");
        EXPECT_EQ(gridNames(dark->Browsing->Views().Grid()), grid) << "step " << n;
        EXPECT_EQ(dark->comboSortImages->currentIndex(), step.box) << "step " << n;
        for (int column = 0; column < 6; ++column) {
            EXPECT_EQ(model->ColumnImage(column), step.images[std::size_t(column)]) << "step " << n << " " << column;
        }
        ++n;
    }
    // Outside the folder and album sources the box has no "Custom Sort": a custom mode there shows no item.
    dark->State().SortObject().Context = TSortObject::ContextTimeline;
    dark->State().SortObject().SetSortKey(TSortObject::KeyCustom);
    dark->State().SortObject().Context = TSortObject::ContextFolder;
    dark->ShowSortContext(TSortObject::ContextTimeline);
    EXPECT_EQ(dark->comboSortImages->count(), 12);
    // The box has 12 items here, and no item stands for the custom key, so none is current.
    EXPECT_EQ(dark->comboSortImages->currentIndex(), -1);
    EXPECT_EQ(model->ColumnImage(TDetailListModel::ColSize), 0);
    dark->ShowSortContext(TSortObject::ContextFolder);
    EXPECT_EQ(dark->comboSortImages->count(), 13);
    EXPECT_EQ(dark->comboSortImages->currentIndex(), 9);
    EXPECT_EQ(model->ColumnImage(TDetailListModel::ColSize), 2);
    // Closing stores the folder sort value, which is read back once the window is gone.
    dark->close();
    dark.reset();
    Registry registry;
    MainSettings stored = MainSettings::defaults({});
    stored.read(registry);
    EXPECT_EQ(stored.FoldersSortVal, 9);
}

TEST_F(DarkWindow, SortingIn3DViewKeepsTheFocusedFileAndTheFilteredOutFilesHidden)
{
    QStringList pictures;
    for (int i = 1; i <= 12; ++i) {
        pictures.append(QStringLiteral("n%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    }
    const QString folder = makeFolder(QStringLiteral("many"), pictures);
    start();
    // Switches the view, after which opening the folder must fill the scene, as the assertion
    // below requires.
    dark->titleButtonsItems1Click();
    openFolder(folder);
    ASSERT_TRUE(dark->State().SceneFilled());
    // A filter took n05 out of the shown list.
    dark->State().ShownFiles().Delete(dark->State().ShownFiles().IndexOf(folder + "n05.jpg"));
    // The list model is told the shorter count, as a filter would tell it.
    dark->Browsing->Views().ListModel()->SetItemCount(dark->State().ShownFiles().Count());
    const int n03 = dark->State().ShownFiles().IndexOf(folder + "n03.jpg");
    dark->drkListFiles->setCurrentIndex(dark->Browsing->Views().ListModel()->index(n03, 0));

    dark->comboSortImages->setCurrentIndex(6);
    emit dark->comboSortImages->activated(6);

    QStringList expected { ".." };
    for (int i = 12; i >= 1; --i) {
        if (i != 5) {
            expected.append(QStringLiteral("n%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        }
    }
    EXPECT_EQ(shownNames(dark->State().ShownFiles()), expected);
    EXPECT_EQ(dark->State().SourceFiles().Count(), 13);
    const int now = dark->State().ShownFiles().IndexOf(folder + "n03.jpg");
    // Traced: "..", then n12 down to n06, then n04, which puts n03 at index 9.
    EXPECT_EQ(now, 9);
    EXPECT_EQ(dark->Browsing->Views().CurrentIndex, now);
    EXPECT_EQ(dark->drkListFiles->currentIndex().row(), now);
    // 12 rows: ".." and the 11 shown pictures.
    EXPECT_EQ(dark->Browsing->Views().ListModel()->ItemCount(), 12);
}

TEST_F(DarkWindow, DroppedThumbnailsLandAfterTheFoldersAndTheirCustomOrderIsKept)
{
    const QString folder = makeFolder(QStringLiteral("order"), { "a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg" });
    QDir().mkpath(folder + "sub");
    start();
    openFolder(folder);
    // A filter hides b.
    dark->State().ShownFiles().Delete(dark->State().ShownFiles().IndexOf(folder + "b.jpg"));
    // The grid is refilled, so it matches the shortened list.
    dark->Browsing->Views().RefillThumbs();
    ASSERT_EQ(
        shownNames(dark->State().ShownFiles()), (QStringList { "..", "sub", "a.jpg", "c.jpg", "d.jpg", "e.jpg" }));

    vimbrel::imaging::ThumbnailGrid *grid = dark->Browsing->Views().Grid();
    const QRect third = grid->visualRect(3);
    // The left half of thumbnail 3 inserts before it (3), and the right half inserts after it (4).
    EXPECT_EQ(dark->GridInsertionIndex(third.center() - QPoint(5, 0)), 3);
    EXPECT_EQ(dark->GridInsertionIndex(third.center() + QPoint(5, 0)), 4);

    // e then d, and a folder, which stays where it is; dropped before the first folder.
    grid->selectAt(5, false);
    // true adds to the selection, as the two selected thumbnails after the drop show.
    grid->selectAt(4, true);
    grid->selectAt(1, true);
    // Dropped at 0: the chosen files go to the first place after the folders in selection order, e
    // then d. The remaining files a and c follow.
    dark->DropOnGrid(0);
    EXPECT_EQ(
        shownNames(dark->State().ShownFiles()), (QStringList { "..", "sub", "e.jpg", "d.jpg", "a.jpg", "c.jpg" }));
    EXPECT_EQ(gridNames(grid), (QStringList { "[folder]", "[folder]", "e.jpg", "d.jpg", "a.jpg", "c.jpg" }));
    EXPECT_EQ(grid->selectedIndexes().size(), 2);
    EXPECT_TRUE(grid->isSelected(2) && grid->isSelected(3));
    EXPECT_EQ(dark->State().SortObject().GetSortKey(), TSortObject::KeyCustom);
    EXPECT_EQ(dark->comboSortImages->currentIndex(), 12);

    // Shown files by their place after the folders, the hidden one after them; folders have none.
    const std::pair<const char *, int> numbers[] = { { "..", -1 }, { "sub", -1 }, { "e.jpg", 0 }, { "d.jpg", 1 },
        { "a.jpg", 2 }, { "c.jpg", 3 }, { "b.jpg", 4 } };
    for (const auto &[name, number] : numbers) {
        const int i = dark->State().SourceFiles().IndexOf(folder + name);
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(dark->State().SourceFiles().Objects(i)->FolderIndex, number) << name;
    }

    // Written when the folder is left; read again in that order.
    openFolder(root + "/");
    // Leaving the folder writes the order to the catalogue, stored as the place plus one, so e is
    // 1.
    EXPECT_EQ(catalogue.scalar("select FOLDERINDEX from FILES where FILENAME = 'e.jpg'"), 1);
    openFolder(folder);
    EXPECT_EQ(shownNames(dark->State().ShownFiles()),
        (QStringList { "..", "sub", "e.jpg", "d.jpg", "a.jpg", "c.jpg", "b.jpg" }));
}

TEST_F(DarkWindow, PressOnASelectedThumbnailKeepsTheSelectionForADrag)
{
    const QString folder = makeFolder(QStringLiteral("press"), { "a.jpg", "b.jpg", "c.jpg" });
    start();
    openFolder(folder);
    vimbrel::imaging::ThumbnailGrid *grid = dark->Browsing->Views().Grid();
    QWidget *viewport = grid->viewport();
    grid->selectAt(0, false); // ".."
    grid->selectAt(2, true);
    QTest::mousePress(viewport, Qt::LeftButton, {}, grid->visualRect(2).center());
    // A release without a move keeps both selected entries.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grid->visualRect(2).center());
    EXPECT_EQ(grid->selectedIndexes(), (QList<int> { 0, 2 }));
    // A press elsewhere is the grid's own: it selects that thumbnail alone.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, grid->visualRect(3).center());
    EXPECT_EQ(grid->selectedIndexes(), QList<int> { 3 });
}

TEST_F(DarkWindow, PressOnAnUnselectedThumbnailSelectsItAndAMoveDragsIt)
{
    const QString folder = makeFolder(QStringLiteral("drag"), { "a.jpg", "b.jpg", "c.jpg" });
    start();
    openFolder(folder);
    vimbrel::imaging::ThumbnailGrid *grid = dark->Browsing->Views().Grid();
    QWidget *viewport = grid->viewport();
    grid->selectAt(1, false); // a.jpg
    const QPoint from = grid->visualRect(3).center(); // c.jpg, not selected
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // The press alone replaces a.jpg's selection with c.jpg.
    EXPECT_EQ(grid->selectedIndexes(), QList<int> { 3 });
    // Offscreen, a drag ends at once without a drop; the drag object stays until the event loop runs again.
    QTest::mouseMove(viewport, from + QPoint(12, 0));
    const auto *drag = grid->findChild<QDrag *>();
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->mimeData()->hasFormat(QStringLiteral("application/x-vimbrel-grid-selection")));
    // The same selection as files, for the album tree and other programs.
    EXPECT_EQ(drag->mimeData()->urls(), QList<QUrl> { QUrl::fromLocalFile(folder + "c.jpg") });
    EXPECT_EQ(grid->selectedIndexes(), QList<int> { 3 });
    // Releases the press, ending it.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(12, 0));
}

namespace {

class RecordingLauncher : public vimbrel::shell::ProgramLauncher {
public:
    // Records each start as the program followed by its arguments and reports success without
    // starting anything.
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        starts.append(QStringList { program } + arguments);
        return true;
    }
    bool openFolder(const QString &folder) override
    {
        folders.append(folder);
        return true;
    }
    QList<QStringList> starts;
    QStringList folders;
};

// The list window as the user leaves it: the first editor removed.
class DroppingFirstEditor : public IExternalProgsWindow {
public:
    // Removes the first line and reports the list as accepted.
    bool EditProgs(QList<TExternalProgLine> &lines) override
    {
        lines.removeFirst();
        return true;
    }
};

QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        // Separators read as "-".
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

} // namespace

TEST_F(DarkWindow, ExternalEditorsFillTheMenuAndStartOncePerSelectedPicture)
{
    TExternalProgs saved;
    saved.AddProg(QStringLiteral("Viewer"))->SetPath(QStringLiteral("/usr/bin/viewer"));
    TExternalProg *painter = saved.AddProg(QStringLiteral("Painter"));
    painter->SetPath(QStringLiteral("/usr/bin/painter"));
    // The quoted placeholder becomes one argument, which keeps the space in "b b.jpg".
    painter->SetParameters(QStringLiteral("--open \":FullName:\""));
    // Saved before the start, so the window reads both editors when it starts.
    ASSERT_TRUE(saved.SaveProgs(ExternalProgsFileName()));
    start();
    const QString folder = makeFolder(
        QStringLiteral("my pictures"), { QStringLiteral("a.jpg"), QStringLiteral("b b.jpg"), QStringLiteral("c.jpg") });
    openFolder(folder);
    RecordingLauncher launcher;
    dark->ExternalEditors().SetLauncher(launcher);
    EXPECT_EQ(menuTexts(dark->openWithMenu),
        (QStringList {
            QStringLiteral("Viewer"), QStringLiteral("Painter"), QStringLiteral("-"), dark->aAddProgs->text() }));

    // Select all also takes "..", yet only three starts follow: one for each picture.
    dark->Browsing->Views().aSelectAllExecute();
    dark->openWithMenu->actions().at(1)->trigger();
    ASSERT_EQ(launcher.starts.size(), 3);
    EXPECT_TRUE(launcher.starts.contains(QStringList {
        QStringLiteral("/usr/bin/painter"), QStringLiteral("--open"), folder + QStringLiteral("b b.jpg") }));

    DroppingFirstEditor window;
    dark->ExternalEditors().SetWindow(&window);
    // The list window drops Viewer, the menu is rebuilt, and Painter moves to index 0, so three
    // more starts make 6.
    dark->aAddProgs->trigger();
    EXPECT_EQ(menuTexts(dark->openWithMenu),
        (QStringList { QStringLiteral("Painter"), QStringLiteral("-"), dark->aAddProgs->text() }));
    dark->openWithMenu->actions().at(0)->trigger();
    EXPECT_EQ(launcher.starts.size(), 6);

    // Opens the shown folder through the launcher.
    dark->aExplorerHere->trigger();
    EXPECT_EQ(launcher.folders, QStringList { folder });

    // Once the window is gone, the editors file holds only Painter.
    dark.reset();
    TExternalProgs reloaded;
    reloaded.LoadProgs(ExternalProgsFileName());
    ASSERT_EQ(reloaded.ProgCount(), 1);
    EXPECT_EQ(reloaded.ProgAt(0)->Name(), QStringLiteral("Painter"));
}

namespace {

// A desktop that keeps what it is told.
class MemoryDesktop : public vimbrel::shell::WallpaperBackend {
public:
    // Reads return the current settings, compose pairs the file with the style number, and writes
    // replace the settings. sea.png stands for the picture shown before.
    QString name() const override { return QStringLiteral("Memory"); }
    std::optional<vimbrel::shell::WallpaperSettings> read(QString *) override { return shown; }
    vimbrel::shell::WallpaperSettings compose(
        const QString &fileName, vimbrel::shell::WallpaperStyle style) const override
    {
        return { { QStringLiteral("file"), fileName }, { QStringLiteral("style"), QString::number(int(style)) } };
    }
    bool write(const vimbrel::shell::WallpaperSettings &settings, QString *) override
    {
        shown = settings;
        return true;
    }
    vimbrel::shell::WallpaperSettings shown { { QStringLiteral("file"), QStringLiteral("/usr/share/sea.png") } };
};

} // namespace

TEST_F(DarkWindow, TheSelectedPictureBecomesTheWallpaperAndRestoreBringsBackTheOldOne)
{
    start();
    openFolder(makeFolder(QStringLiteral("walls"), { QStringLiteral("a.jpg"), QStringLiteral("b.jpg") }));
    auto owned = std::make_unique<MemoryDesktop>();
    MemoryDesktop *desktop = owned.get();
    dark->Wallpaper().SetBackend(std::move(owned));
    QSignalSpy errors(&dark->Wallpaper(), &TWallpaperCommands::ErrorOccurred);

    // With nothing selected, the desktop keeps its picture.
    dark->Wallpaper().aWallpaperTiled->trigger();
    EXPECT_EQ(desktop->shown.value(0).second, QStringLiteral("/usr/share/sea.png")) << "nothing selected";
    dark->Browsing->Views().aSelectAllExecute();
    dark->Wallpaper().aWallpaperTiled->trigger();
    // The set picture lies under WallpaperFolder and not at the picture's own path.
    EXPECT_TRUE(desktop->shown.value(0).second.startsWith(WallpaperFolder()));
    EXPECT_EQ(desktop->shown.value(1).second, QStringLiteral("2"));
    // Restore writes back the settings that were read before the change.
    dark->Wallpaper().aWallpaperRestore->trigger();
    EXPECT_EQ(desktop->shown.value(0).second, QStringLiteral("/usr/share/sea.png"));
    EXPECT_EQ(errors.size(), 0);
}
