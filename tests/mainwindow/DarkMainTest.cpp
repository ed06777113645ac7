/*
 * Tests that build the main window directly on a splash and a select-base dialog, with settings
 * kept in the registry key named by MainSettings::kKey. SetUp deletes that key and the whole data
 * path, so every test starts as a first start. Tests that need an ordinary start first call
 * existingCatalogue to store a catalogue name; the first-start tests instead answer the dialog
 * through whenShown callbacks. After the window is destroyed, storedSettings reads back what it
 * wrote, so a test can check both the applied interface and the values stored again.
 */
#include "catalogue/workers/SortObject.h"
#include "catalogue/workers/ListWorker.h"
#include "core/Helpers.h"
#include "core/Language.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/metadata/MetadataEditors.h"
#include "mainwindow/FileNameEdit.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/browse/BrowsingState.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"
#include "mainwindow/TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include "mainwindow/WhenShown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using vimbrel::mainwindow::MainSettings;
using vimbrel::mainwindow::ProgState;
using vimbrel::registry::Registry;

namespace {

// The folder a first start proposes for its catalogue; tests compare the proposal with it plus
// "Base.fdb". The trailing slash lets a file name be appended directly.
QString dataFolder()
{
    return vimbrel::test::homeFolder() + "/Documents/Kestrane/Vimbrel/";
}

// Each test starts with no settings and no data folder; the user's settings hive is the test's own.
class DarkMainTest : public ::testing::Test {
protected:
    // Runs before each test, so no value written by an earlier test reaches this window's
    // constructor.
    void SetUp() override
    {
        Registry registry;
        registry.deleteKey(QString::fromLatin1(MainSettings::kKey));
        registry.flush();
        // The whole data path goes, so that a start must make every level of it.
        QDir(vimbrel::test::homeFolder() + "/Documents/Kestrane").removeRecursively();
        // The splash chooses no language file: English texts.
        splash = std::make_unique<TfrmSplash>(nullptr, nullptr, 0);
        // A fresh dialog per test; tests hook whenShown on it to inspect it and press its buttons
        // while it is open.
        selectBase = std::make_unique<TfrmSelectBase>();
    }

    // A catalogue file the settings name (the window itself never opens it).
    QString existingCatalogue()
    {
        // Stored as DataBaseFileName, so a start finds a catalogue and shows no select-base
        // dialog, unlike the first-start tests.
        const QString file = vimbrel::test::makeTempFolder(QStringLiteral("cat")) + "/photos.fdb";
        writeFile(file, "catalogue");
        Registry registry;
        registry.openKey(QString::fromLatin1(MainSettings::kKey), true);
        registry.writeString(u"DataBaseFileName", file);
        registry.closeKey();
        return file;
    }

    // Reads over defaults rooted at the data folder, so any value the window never wrote comes
    // back as that default. Use it only after the window is gone, once it has written its
    // settings.
    MainSettings storedSettings()
    {
        Registry registry;
        MainSettings s = MainSettings::defaults(dataFolder());
        s.read(registry);
        return s;
    }

    std::unique_ptr<TfrmSplash> splash;
    std::unique_ptr<TfrmSelectBase> selectBase;
};

} // namespace

// Constructing the window runs the whole start. The splash's status signals are collected in
// order, and its label keeps the last text.
TEST_F(DarkMainTest, StartupReportsItsStepsOnTheSplashInOrder)
{
    existingCatalogue();
    QStringList texts;
    QObject::connect(splash.get(), &TfrmSplash::LoadStatusChanged, [&](const QString &t) { texts.append(t); });
    TfrmDark dark(splash.get(), selectBase.get());
    EXPECT_FALSE(dark.StartupStopped());
    EXPECT_EQ(texts,
        QStringList({ "Reading configuration...", "Program initializing...", "Initializing graphics...",
            "Making cash...", "Loading resources..." }));
    EXPECT_EQ(splash->lblLoadStatus->text(), "Loading resources...");
    EXPECT_EQ(splash->lblVersion->text(), "1.9.0");
    EXPECT_FALSE(selectBase->isVisible());
}

// A language file with one caption section and one string is written, and its folder is stored as
// LanguagesPath. The splash built below picks French.lng from there and stores that choice. The
// window then uses it for its captions, its status texts and the dialog's title.
TEST_F(DarkMainTest, FirstStartTakesTheSystemLanguageForEveryWindow)
{
    existingCatalogue();
    const QString languages = vimbrel::test::makeTempFolder(QStringLiteral("lang")) + "/";
    writeFile(languages + "French.lng",
        "[Options]\nLangDesc=Fran\xc3\xa7"
        "ais\n[Captions]\n0=Dossiers\n107=Version :\n2200=Choisir la base\n"
        "[Strings]\n0=Lecture de la configuration...\n");
    {
        Registry registry;
        registry.openKey(QString::fromLatin1(MainSettings::kKey), true);
        registry.writeString(u"LanguagesPath", languages);
        registry.closeKey();
    }
    // Built after LanguagesPath is stored, so the choice of file can see the written language
    // file.
    TfrmSplash french(nullptr, nullptr, 12);
    EXPECT_EQ(french.lblI1->text(), "Version :");
    EXPECT_EQ(storedSettings().LanguageFile, "French.lng");
    QStringList texts;
    QObject::connect(&french, &TfrmSplash::LoadStatusChanged, [&](const QString &t) { texts.append(t); });
    {
        TfrmDark dark(&french, selectBase.get());
        dark.show();
        EXPECT_EQ(texts.value(0), "Lecture de la configuration...");
        EXPECT_EQ(texts.value(1), "Program initializing..."); // not in the file: the English default
        EXPECT_EQ(dark.pcLeft->tabText(0), "Dossiers");
        EXPECT_EQ(dark.pnlLeftHeader->text(), "Dossiers");
        EXPECT_EQ(selectBase->windowTitle(), "Choisir la base");
    }
    // The stored language stays; its folder is the stored one, not a default written back.
    const MainSettings after = storedSettings();
    EXPECT_EQ(after.LanguageFile, "French.lng");
    EXPECT_EQ(after.LanguagesPath, languages);
    // The language is process-wide, so English is loaded back for the tests that follow.
    LoadLanguage(QString());
}

// The callback runs while the dialog is open: it records whether the dialog is modal and what file
// it proposes, then cancels. A cancelled start leaves the window hidden and creates no catalogue
// file.
TEST_F(DarkMainTest, FirstStartCancelledEndsWithoutWindowOrCatalogue)
{
    QString proposed;
    bool shownModal = false;
    whenShown(selectBase.get(), [&] {
        shownModal = selectBase->isVisible() && selectBase->isModal();
        proposed = selectBase->feCreateNew->fileName();
        selectBase->btnCancel->click();
    });
    {
        TfrmDark dark(splash.get(), selectBase.get());
        EXPECT_TRUE(dark.StartupStopped());
        EXPECT_FALSE(dark.isVisible());
    }
    EXPECT_TRUE(shownModal);
    EXPECT_EQ(proposed, dataFolder() + "Base.fdb");
    // The proposal's folders exist after the cancel even though the catalogue file does not.
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + "Base.fdb"));
    // Nothing of the stopped start-up was written back.
    Registry registry;
    // The key itself is present, so the checks below test single values and not a missing key.
    ASSERT_TRUE(registry.openKeyReadOnly(QString::fromLatin1(MainSettings::kKey)));
    EXPECT_FALSE(registry.valueExists(u"ProgState"));
    EXPECT_FALSE(registry.valueExists(u"DataBaseFileName"));
}

// Without DataBaseFileName but with a former catalogue in DataBaseNames, the dialog opens on its
// use-existing page and lists that catalogue. The create page still proposes the default file.
TEST_F(DarkMainTest, MissingCatalogueWithHistoryOpensTheHistoryPage)
{
    {
        Registry registry;
        registry.openKey(QString::fromLatin1(MainSettings::kKey), true);
        registry.writeNumberedList(u"DataBaseNames", { "/old/one.fdb" });
        registry.closeKey();
    }
    bool historyPage = false;
    whenShown(selectBase.get(), [&] {
        historyPage = selectBase->pcNewDataBase->currentWidget() == selectBase->tsUseExisting;
        selectBase->btnCancel->click();
    });
    TfrmDark dark(splash.get(), selectBase.get());
    EXPECT_TRUE(dark.StartupStopped());
    EXPECT_TRUE(historyPage);
    EXPECT_EQ(selectBase->HistoryItems(), QStringList { "/old/one.fdb" });
    EXPECT_EQ(selectBase->feCreateNew->fileName(), dataFolder() + "Base.fdb");
}

// With a template file given and OK pressed, the proposed catalogue is made as a file. The global
// DatabaseFile and the dialog's DatabaseInUse both name it, and the name is stored.
TEST_F(DarkMainTest, FirstStartCreatesTheProposedCatalogue)
{
    const QString templ = vimbrel::test::makeTempFolder(QStringLiteral("tpl")) + "/Base.new";
    writeFile(templ, "template");
    selectBase->TemplateFile = templ;
    whenShown(selectBase.get(), [&] { selectBase->btnOk->click(); });
    {
        TfrmDark dark(splash.get(), selectBase.get());
        EXPECT_FALSE(dark.StartupStopped());
        EXPECT_EQ(DatabaseFile, dataFolder() + "Base.fdb");
        EXPECT_EQ(selectBase->DatabaseInUse, DatabaseFile);
    }
    EXPECT_TRUE(QFileInfo(dataFolder() + "Base.fdb").isFile());
    EXPECT_EQ(storedSettings().DataBaseFileName, dataFolder() + "Base.fdb");
}

// Every field gets a value that differs from its default and is written before the start. The
// window applies them, close stores them again, and the stored struct must equal the written one.
// Only the position is exempt.
TEST_F(DarkMainTest, SettingsAreAppliedAndStoredAgain)
{
    MainSettings written = MainSettings::defaults(dataFolder());
    written.DataBaseFileName = existingCatalogue();
    written.State.left = 40;
    written.State.top = 30;
    written.State.width = 1200;
    written.State.height = 800;
    written.State.upHeight = 520;
    written.State.leftWidth = 300;
    written.State.rightWidth = 260;
    written.State.rightShown = true;
    // Left tab 2 is off, and it is checked below as invisible. Pages 1 and 2 show as the
    // categories and filter pages.
    written.State.leftTabs = { true, true, false, true };
    written.State.rightTabs = { true, false, true };
    written.State.leftPage = 1;
    written.State.rightPage = 2;
    written.Is3DViewVisible = true;
    written.FoldersSortVal = 9;
    written.AlbumsSortVal = 12;
    written.TimeLineSortVal = 4;
    written.SearchSortVal = 7;
    // SelectionType 1 makes the album source current, so AlbumsSortVal is the value applied: 12
    // reads back as the custom key.
    written.SelectionType = 1;
    written.CrrSelection = "Trips\\Alps";
    written.AutoSaveEXIF = false;
    written.ThumbSize = 160;
    written.History = { "/dest/one/", "/dest/two/" };
    written.Vals0 = { "3:2" };
    written.DataBaseNames = { "/old/one.fdb" };
    {
        Registry registry;
        ASSERT_TRUE(written.write(registry));
    }
    {
        TfrmDark dark(splash.get(), selectBase.get());
        dark.show();
        EXPECT_EQ(dark.State().SourceKind(), 0); // album source, from SelectionType
        EXPECT_EQ(dark.State().SortObject().Context, 0);
        EXPECT_EQ(dark.State().SortObject().GetSortKey(), TSortObject::KeyCustom);
        EXPECT_FALSE(dark.pnlRight->isHidden());
        EXPECT_FALSE(dark.pcLeft->isTabVisible(2));
        EXPECT_EQ(dark.pcLeft->currentWidget(), dark.tsCategories);
        EXPECT_EQ(dark.pcRight->currentWidget(), dark.tsFilter);
        EXPECT_EQ(dark.pnlCenter->currentWidget(), dark.pnl3D);
        EXPECT_FALSE(dark.pnlBottom->isHidden());
        EXPECT_EQ(dark.splitLeft->sizes().value(0), 300);
        EXPECT_EQ(dark.splitRight->sizes().value(1), 260);
        EXPECT_FALSE(dark.MetadataEditors().AutoSaveExifBox()->isChecked());
        EXPECT_EQ(selectBase->HistoryItems(), QStringList { "/old/one.fdb" });
        EXPECT_EQ(dark.FolderHistory(), written.History);
        // Closing stores the settings; leaving the block destroys the window before they are read.
        dark.close();
    }
    MainSettings read = storedSettings();
    // The window may sit elsewhere than asked for: the window manager decides.
    read.State.left = written.State.left;
    read.State.top = written.State.top;
    EXPECT_EQ(read.State, written.State);
    // Whole-struct equality also covers the sort values, histories, Vals0 and DataBaseNames, so
    // any field the window drops or alters fails here.
    EXPECT_EQ(read, written);
}

// A stored ProgState whose length does not decode gives the standard layout. The left panel is
// shown, the right one is hidden behind its strip, and the size is 1011 by 662. The standard state
// is then what gets written back and decoded.
TEST_F(DarkMainTest, ProgStateOfAnotherLengthGivesTheStandardLayout)
{
    existingCatalogue();
    {
        Registry registry;
        registry.openKey(QString::fromLatin1(MainSettings::kKey), true);
        registry.writeBinaryData(u"ProgState", QByteArray(51, '\1'));
        registry.closeKey();
    }
    {
        TfrmDark dark(splash.get(), selectBase.get());
        EXPECT_FALSE(dark.pnlLeft->isHidden());
        EXPECT_TRUE(dark.pnlRight->isHidden());
        EXPECT_FALSE(dark.pnlRightCommand->isHidden());
        EXPECT_FALSE(dark.btnShowRightPanel->isEnabled()); // no right tab to show
        EXPECT_EQ(dark.size(), QSize(1011, 662));
    }
    Registry registry;
    ASSERT_TRUE(registry.openKeyReadOnly(QString::fromLatin1(MainSettings::kKey)));
    const auto stored = ProgState::decode(registry.readBinaryData(u"ProgState"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->leftWidth, 254);
    EXPECT_EQ(stored->upHeight, 432);
}

// A hand-built model replaces the folder tree's. Paths are split on backslashes and matched one
// level at a time from the top rows.
TEST_F(DarkMainTest, SelectionPathNamesAndFindsTreeNodes)
{
    existingCatalogue();
    TfrmDark dark(splash.get(), selectBase.get());
    QStandardItemModel model;
    auto *home = new QStandardItem("home");
    auto *ann = new QStandardItem("ann");
    ann->appendRow(new QStandardItem("Photos"));
    ann->appendRow(new QStandardItem("Music"));
    home->appendRow(ann);
    model.appendRow(home);
    model.appendRow(new QStandardItem("media"));
    dark.drkTreeFolders->setModel(&model);

    struct Case {
        const char *path;
        const char *selected; // the selection path afterwards
    };
    const Case cases[] = {
        { "home\\ann\\Photos", "home\\ann\\Photos" },
        { "home\\ann\\Gone", "home\\ann" }, // a vanished folder selects its parent
        { "home\\ann\\Photos\\2020", "home\\ann\\Photos" }, // a node without children ends the walk
        { "media", "media" }, { "Home", "" }, // letter case counts; no top-level match selects nothing
    };
    for (const Case &c : cases) {
        // Cleared for each case, so a case that selects nothing reads as empty and not as the
        // previous case's node.
        dark.drkTreeFolders->setCurrentIndex({});
        dark.SelectByPath(QString::fromUtf8(c.path));
        EXPECT_EQ(dark.GetSelectionPath(0), QString::fromUtf8(c.selected)) << c.path;
    }
    EXPECT_EQ(dark.GetSelectionPath(1), ""); // nothing selected in the album tree
}

// Hiding the only visible left page hides the panel and leaves its tab strip. The show-panel
// button stays disabled because no page is visible. A click on strip tab 1 shows the panel again
// on that page.
TEST_F(DarkMainTest, ClosingLastLeftPageLeavesTheStripWhichShowsPagesAgain)
{
    existingCatalogue();
    TfrmDark dark(splash.get(), selectBase.get());
    dark.show();
    ASSERT_EQ(dark.pcLeft->currentIndex(), 0);
    dark.btnCloseLeftPage->click(); // Folders was the only visible left page
    EXPECT_TRUE(dark.pnlLeft->isHidden());
    EXPECT_FALSE(dark.pnlLeftCommand->isHidden());
    EXPECT_FALSE(dark.btnShowLeftPanel->isEnabled());

    emit dark.tcLeftCommand->tabBarClicked(1);
    EXPECT_FALSE(dark.pnlLeft->isHidden());
    EXPECT_TRUE(dark.pcLeft->isTabVisible(1));
    EXPECT_EQ(dark.pcLeft->currentIndex(), 1);
    EXPECT_EQ(dark.pnlLeftHeader->text(), "Albums");
}

TEST_F(DarkMainTest, ButtonRowIsCentred)
{
    existingCatalogue();
    TfrmDark dark(splash.get(), selectBase.get());
    // The cases show a row 455 wide placed at (width - 455) / 2 rounded down, and never below 0.
    // For example, 500 gives 22, 1000 gives 272, and 455 or 300 both give 0.
    const std::pair<int, int> cases[] = { { 500, 22 }, { 455, 0 }, { 300, 0 }, { 1000, 272 } };
    for (const auto &[width, first] : cases) {
        dark.pnlButtons->resize(width, 36);
        // Called directly after each resize, so the positions are recomputed for the new width
        // without waiting for a resize event.
        dark.pnlButtonsResize();
        EXPECT_EQ(dark.btnMovLeft->x(), first) << width;
        // btnZoom sits six buttons after btnMovLeft, at 65 pixels per button.
        EXPECT_EQ(dark.btnZoom->x(), first + 6 * 65) << width;
    }
}

namespace {

// A list worker that keeps calling into the main thread until it is told to end.
class ChattyWorker : public vimbrel::workers::ListWorker {
public:
    // Passes kFolderOpenedEvent to the list worker base; the counter is the test's own.
    explicit ChattyWorker(std::atomic<int> &served)
        : ListWorker(vimbrel::workers::kFolderOpenedEvent)
        , m_served(served)
    {
    }

protected:
    void Run() override
    {
        // At least one call is always made, so close always finds one to serve.
        do {
            // Each call waits for the main thread, so the loop goes on only while that thread
            // serves calls.
            Synchronize([this] { ++m_served; });
        } while (!Terminated());
    }

private:
    // A reference, so the counter must outlive the worker.
    std::atomic<int> &m_served;
};

} // namespace

// Close has to stop the worker and wait for it while still serving its calls, or the two threads
// wait on each other. Afterwards no read is running and at least one call was served.
TEST_F(DarkMainTest, CloseWaitsForTheWorkerWhileServingItsCalls)
{
    existingCatalogue();
    std::atomic<int> calls { 0 };
    TfrmDark dark(splash.get(), selectBase.get());
    dark.State().StartWorker(std::make_unique<ChattyWorker>(calls));
    dark.close(); // the worker is (or soon is) blocked in a call to this thread
    EXPECT_FALSE(dark.State().IsReading());
    EXPECT_GE(calls.load(), 1);
}
