// The main window's frame over a real catalogue: the caption of every source and timeline level in a language
// whose texts lack or repeat "%s", live language switches, closing pages and the command strips, the update
// button against a loopback server, and the catalogue commands.
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "core/Help.h"
#include "core/Helpers.h"
#include "core/Language.h"
#include "core/UpdateCheck.h"
#include "core/WebAddresses.h"
#include "mainwindow/CatalogueCommands.h"
#include "mainwindow/CatalogueWindow.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/UpdateButton.h"
#include "mainwindow/WindowCommands.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/skin/MessageBox.h"
#include "support/LoopbackHttp.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"
#include "mainwindow/TestFiles.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QShortcut>
#include <QSignalSpy>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class DarkTexts : public CatalogueWindowTest {
protected:
    // Undoes what the tests change beyond the fixture: the empty path brings back the built-in
    // English texts, and clearing the message answerer and web address opener drops lambdas that
    // hold references to a finished test's locals.
    void TearDown() override
    {
        CatalogueWindowTest::TearDown();
        LoadLanguage(QString());
        vimbrel::skin::setMessageAnswerer({});
        SetWebAddressOpener({});
    }

    // Each call writes the text to a new temporary folder as Test.lng, loads it, then applies it
    // to every form, so windows already built show the new texts at once.
    void loadLanguage(const QByteArray &text)
    {
        const QString file = vimbrel::test::makeTempFolder(QStringLiteral("lang")) + "/Test.lng";
        writeFile(file, text);
        LoadLanguage(file);
        ApplyLanguageToAllForms();
    }
};

} // namespace

TEST_F(DarkTexts, CaptionNamesEverySourceAndLevelWhateverMarkersTheLanguageHolds)
{
    // One album and one folder whose single file belongs to it, so the timeline holds one path of
    // all, year, month and day, and both the album and the folder page have something to open.
    const std::int32_t album = AddAlbum(QStringLiteral("Trips"), 0);
    const QString folder = makeFolder(QStringLiteral("dated"), { "x.jpg" }, album);
    start();
    QTreeWidgetItem *all = dark->tvTimeLine->topLevelItem(0);
    ASSERT_NE(all, nullptr);
    // Each level is expanded before its first child is read; the assertion on the day stops the
    // test if the path is shorter than four levels.
    all->setExpanded(true);
    QTreeWidgetItem *year = all->child(0);
    year->setExpanded(true);
    QTreeWidgetItem *month = year->child(0);
    month->setExpanded(true);
    QTreeWidgetItem *day = month->child(0);
    ASSERT_NE(day, nullptr);

    // Markers where the texts have none, repeated, or of the argument kind: all stay as written.
    loadLanguage("[Options]\nLangDesc=Test\n[Captions]\n3000=Zeit %s %s\n"
                 "[Strings]\n17=Ordner %s:\n18=Album:\n22=Suche %d\n1000=Alle %1\n1001=Jahr %s\n1002=Monat\n"
                 "1003=Datum %s %s\n653=April %2\n");
    // A step pairs a trace name with the action that shows a source and the caption it must
    // produce.
    struct Step {
        const char *name;
        std::function<void()> show;
        QString title;
    };
    const std::vector<Step> steps {
        { "all images", [&] { dark->tvTimeLine->setCurrentItem(all); }, "Vimbrel - Zeit %s %s - Alle %1" },
        { "year", [&] { dark->tvTimeLine->setCurrentItem(year); }, "Vimbrel - Zeit %s %s - Jahr %s: 2012" },
        { "month", [&] { dark->tvTimeLine->setCurrentItem(month); },
            "Vimbrel - Zeit %s %s - Jahr %s: 2012, Monat: April %2" },
        { "day", [&] { dark->tvTimeLine->setCurrentItem(day); },
            "Vimbrel - Zeit %s %s - Datum %s %s: 5/April %2/2012" },
        { "album", [&] { dark->Browsing->Albums().OpenAlbum(album); }, "Vimbrel - Album: [Trips]" },
        { "folder", [&] { dark->Browsing->Folders().SetFolderTreePath(folder); },
            "Vimbrel - Ordner %s: [" + folder + "]" },
    };
    // SCOPED_TRACE labels any failed title with its step. The expected month title shows the rule:
    // the year text and the month text are joined after the colon with the year and month names,
    // and every marker such as %s or %2 stays literal.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        waitFor(step.show);
        EXPECT_EQ(dark->windowTitle(), step.title);
    }
    // The search source is set straight on the state with no search run, so the caption is
    // refreshed by hand.
    dark->State().SetSourceKind(TBrowsingState::SourceSearch);
    dark->UpdateCaption();
    EXPECT_EQ(dark->windowTitle(), "Vimbrel - Suche %d");

    // A switch back to English takes effect at once: caption, menus and commands.
    dark->State().SetSourceKind(TBrowsingState::SourceFolder);
    // The kind goes back to folder first, so the English caption can name the folder shown last.
    LoadLanguage(QString());
    ApplyLanguageToAllForms();
    EXPECT_EQ(dark->windowTitle(), "Vimbrel - Folder: [" + folder + "]");
    EXPECT_EQ(dark->aVisitWebSite->text(), "Vimbrel Home Page");
    EXPECT_EQ(dark->pcLeft->tabText(0), "Folders");
}

TEST_F(DarkTexts, WindowTextsFollowTheLanguageLive)
{
    start();
    // Texts cover tab captions, commands, a menu title, a hint and the update button's string, so
    // one load checks each kind of text.
    loadLanguage("[Options]\nLangDesc=Test\n[Captions]\n0=Dossiers\n6=A propos\n123=Site de %s et %s\n"
                 "125=Support\n2302=Sauvegarder...\n43=Aide\n[Hints]\n11=Quitter %s\n"
                 "[Strings]\n501=Chercher\n");
    EXPECT_EQ(dark->pcLeft->tabText(0), "Dossiers");
    EXPECT_EQ(dark->tcLeftCommand->tabText(0), "Dossiers");
    EXPECT_EQ(dark->aShowCatalogs->text(), "Dossiers");
    EXPECT_EQ(dark->aAbout->text(), "A propos");
    // A repeated marker is left empty, a missing one changes nothing.
    EXPECT_EQ(dark->aVisitWebSite->text(), "Site de Vimbrel et ");
    EXPECT_EQ(dark->aFeedback2->text(), "Support");
    EXPECT_EQ(dark->aBackupDatabase->text(), "Sauvegarder...");
    EXPECT_EQ(dark->helpMenu->title(), "Aide");
    // The hint's single marker is filled with the program name.
    EXPECT_EQ(dark->aDVExit->toolTip(), "Quitter Vimbrel");
    EXPECT_EQ(dark->btnCheck->text(), "Chercher");
}

TEST_F(DarkTexts, ClosingTheShownSourcesPageShowsTheSourceOfThePageInFront)
{
    const std::int32_t album = AddAlbum(QStringLiteral("Trips"), 0);
    const QString folder = makeFolder(QStringLiteral("f"), { "x.jpg" }, album);
    start();
    // Only the folder and album pages are open, the folder page in front.
    dark->aShowCategories->trigger();
    dark->HideLeftPage(2);
    dark->HideLeftPage(3);
    dark->pcLeft->setCurrentIndex(0);
    waitFor([&] { dark->Browsing->Folders().SetFolderTreePath(folder); });
    ASSERT_EQ(dark->State().SourceKind(), TBrowsingState::SourceFolder);

    // The album page comes to the front with no album chosen: the first album opens.
    waitFor([&] { dark->btnCloseLeftPage->click(); });
    EXPECT_EQ(dark->pcLeft->currentIndex(), 1);
    EXPECT_EQ(dark->State().SourceKind(), TBrowsingState::SourceAlbum);
    EXPECT_EQ(dark->windowTitle(), "Vimbrel - Album: [Trips]");

    // And back: closing the album page while the album is shown opens the folder page's folder.
    dark->aShowCatalogs->trigger();
    dark->pcLeft->setCurrentIndex(1);
    waitFor([&] { dark->HideLeftPage(1); });
    EXPECT_EQ(dark->pcLeft->currentIndex(), 0);
    EXPECT_EQ(dark->State().SourceKind(), TBrowsingState::SourceFolder);
    EXPECT_EQ(dark->windowTitle(), "Vimbrel - Folder: [" + folder + "]");
}

TEST_F(DarkTexts, LastLeftPageClosedGivesTheStripWhoseTabBringsThePageBack)
{
    start();
    // All four left pages are hidden; the panel then gives way to the command strip.
    for (int i = 0; i < 4; ++i) {
        dark->HideLeftPage(i);
    }
    EXPECT_TRUE(dark->pnlLeft->isHidden());
    EXPECT_TRUE(dark->pnlLeftCommand->isVisible());
    EXPECT_FALSE(dark->btnShowLeftPanel->isEnabled());
    // The show button cannot bring back a panel without pages.
    dark->ShowLeftPanel(true);
    EXPECT_TRUE(dark->pnlLeft->isHidden());

    QTabBar *strip = dark->tcLeftCommand;
    // Clicking tab 1 on the strip reopens only that page: the panel returns, the strip hides, and
    // page 0 stays closed.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(1).center());
    EXPECT_FALSE(dark->pnlLeft->isHidden());
    EXPECT_TRUE(dark->pnlLeftCommand->isHidden());
    EXPECT_EQ(dark->pcLeft->currentIndex(), 1);
    EXPECT_TRUE(dark->pcLeft->isTabVisible(1));
    EXPECT_FALSE(dark->pcLeft->isTabVisible(0));
    EXPECT_EQ(dark->pnlLeftHeader->text(), "Albums");
}

TEST_F(DarkTexts, UpdateButtonShowsEachStateOfTheCheck)
{
    // With no proxy taken from the environment, the checker's requests reach the loopback server
    // directly.
    qunsetenv("http_proxy");
    qunsetenv("HTTP_PROXY");
    start();
    vimbrel::test::LoopbackServer server;
    TUpdatingThread checker(server.url());
    TUpdateButton &button = dark->UpdateButton();
    // The button now drives this checker, which asks the loopback server.
    button.SetChecker(&checker);
    QToolButton *btn = dark->btnCheck;
    EXPECT_EQ(btn->text(), "Check for update");

    // Spies are made before the click so no signal is missed; the wait ends on a version, and an
    // error already recorded also lets it pass.
    const auto check = [&] {
        QSignalSpy version(&checker, &TUpdatingThread::OnVersion);
        QSignalSpy error(&checker, &TUpdatingThread::OnError);
        btn->click();
        EXPECT_EQ(btn->text(), "Checking...");
        ASSERT_TRUE(version.wait(10000) || !error.isEmpty());
    };
    // Each reply maps a request path to a status line and a body.
    server.replies = { { "/upd/vimbrel/version", { "200 OK", "1.9.0" } } };
    check();
    EXPECT_EQ(button.UpdateState(), TUpdateButton::UpToDate);
    EXPECT_EQ(btn->text(), "You have latest version");
    // Hovering swaps the text to "Check again"; the leave event restores it so later text checks
    // see the plain state.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(btn, &enter);
    EXPECT_EQ(btn->text(), "Check again");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(btn, &leave);

    // An older version is never offered.
    server.replies = { { "/upd/vimbrel/version", { "200 OK", "1.8.5" } } };
    check();
    EXPECT_EQ(button.UpdateState(), TUpdateButton::UpToDate);

    // A failing status wins even though the body names a newer version.
    server.replies = { { "/upd/vimbrel/version", { "404 Not Found", "2.0.0" } } };
    {
        QSignalSpy error(&checker, &TUpdatingThread::OnError);
        btn->click();
        ASSERT_TRUE(error.wait(10000));
    }
    EXPECT_EQ(button.UpdateState(), TUpdateButton::Failed);
    EXPECT_EQ(btn->text(), "Error while checking!");

    // A newer version needs a second request, to the url path, for the download address.
    server.replies = { { "/upd/vimbrel/version", { "200 OK", "2.0.0" } },
        { "/upd/vimbrel/url", { "200 OK", "https://example.org/get" } } };
    check();
    EXPECT_EQ(button.UpdateState(), TUpdateButton::NewerVersion);
    EXPECT_EQ(btn->text(), "Available version: 2.0.0");
    QList<QUrl> opened;
    // The opener records addresses instead of launching a browser; a click in the NewerVersion
    // state opens the download address.
    SetWebAddressOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    btn->click();
    EXPECT_EQ(opened, QList<QUrl> { QUrl("https://example.org/get") });

    // A stalled check is cancelled at once by a second click.
    button.SetChecker(&checker);
    // The reply's third field is set here, and the check run by the new thread below is the one
    // cancelled.
    server.replies = { { "/upd/vimbrel/version", { "200 OK", "", true } } };
    TUpdatingThread stalled(server.url());
    button.SetChecker(&stalled);
    btn->click();
    EXPECT_EQ(button.UpdateState(), TUpdateButton::Checking);
    btn->click();
    EXPECT_EQ(button.UpdateState(), TUpdateButton::Idle);
    EXPECT_EQ(btn->text(), "Check for update");
    // Cancelling also stops the thread, not just the button's state.
    EXPECT_FALSE(stalled.Running());
}

TEST_F(DarkTexts, BackupNamesSplitAtTheFileNamesDot)
{
    struct Case {
        const char *file;
        const char *proposed;
    };
    // The suffix goes before the last dot of the file name: "cat.v2.fdb" gives
    // "cat.v2_backup.fdb". An existing suffix in any case gets "_2" with the case kept, and a name
    // without a dot gives an empty proposal even when its folder has one.
    const Case cases[] = { { "/a/Base.fdb", "/a/Base_backup.fdb" }, { "/a/Base_backup.fdb", "/a/Base_backup_2.fdb" },
        { "/a/Base_BACKUP.FDB", "/a/Base_BACKUP_2.FDB" }, { "/my.photos/Base", "" },
        { "/my.photos/cat.v2.fdb", "/my.photos/cat.v2_backup.fdb" } };
    for (const Case &c : cases) {
        EXPECT_EQ(TCatalogueCommands::ProposedBackupName(QString::fromLatin1(c.file)), QString::fromLatin1(c.proposed))
            << c.file;
    }
}

TEST_F(DarkTexts, BackupCommandCopiesTheOpenCatalogueAndRefusesItself)
{
    // The album gives the copy a row to check later.
    const std::int32_t album = AddAlbum(QStringLiteral("Kept"), 0);
    (void)album;
    start();
    TCatalogueCommands &commands = dark->CatalogueCommands();
    QStringList messages;
    vimbrel::skin::setMessageAnswerer([&messages](const QMessageBox &box) {
        messages.append(box.text());
        return QMessageBox::Ok;
    });
    // Choosing the open catalogue itself is refused at once: one finished signal with false,
    // emitted before trigger returns.
    commands.AskBackupFile = [](const QString &, const QString &) { return DatabaseFile; };
    QSignalSpy finished(&commands, &TCatalogueCommands::BackupFinished);
    dark->aBackupDatabase->trigger();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0][0].toBool());

    // A real target is backed up asynchronously; the second signal's second argument carries the
    // failure text shown if the copy fails.
    const QString target = root + "/copy.fdb";
    QString proposed;
    // The dialog is offered the proposed name and the database filter.
    commands.AskBackupFile = [&](const QString &name, const QString &filter) {
        proposed = name;
        EXPECT_EQ(filter, "Databases (*.fdb)");
        return target;
    };
    dark->aBackupDatabase->trigger();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished[1][0].toBool()) << finished[1][1].toString().toStdString();
    EXPECT_EQ(proposed, TCatalogueCommands::ProposedBackupName(DatabaseFile));
    EXPECT_EQ(messages.last(), "The catalogue was backed up to " + target + ".");

    // The album added at the start must be read back from the copy's CATEGORIES table.
    vimbrel::db::Connection copy;
    copy.setDatabase(target);
    copy.connect();
    vimbrel::db::Query q(copy);
    q.setSql(QStringLiteral("SELECT NAME FROM CATEGORIES;"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), "Kept");
    q.close();
}

TEST_F(DarkTexts, FixCommandAsksWithTheCountAndReportsIt)
{
    // The folder is catalogued with one file and deleted from disk after start, leaving exactly
    // one error.
    const QString gone = makeFolder(QStringLiteral("gone"), { "x.jpg" }, 0);
    start();
    QDir(gone).removeRecursively();
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::No;
    // Yes/no questions get the current answer, any other box Ok, and every text is kept.
    vimbrel::skin::setMessageAnswerer([&](const QMessageBox &box) {
        messages.append(box.text());
        return box.standardButtons() & QMessageBox::Yes ? answer : QMessageBox::Ok;
    });
    // Answering No reports the count but leaves the file row in place.
    dark->aFixDatabase->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("1 folders of the catalogue")) << messages[0].toStdString();
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES")), 1);

    // Answering Yes removes the row and reports one fix; a third run finds nothing.
    answer = QMessageBox::Yes;
    dark->aFixDatabase->trigger();
    EXPECT_EQ(messages.last(), "Fixed 1 errors.");
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES")), 0);
    dark->aFixDatabase->trigger();
    EXPECT_EQ(messages.last(), "There are no errors in database!");
}

TEST_F(DarkTexts, HelpContentsAndF1OpenTheirPagesAndWebCommandsOpenOnlyWebAddresses)
{
    start();
    // Help pages come from the test resources, so the titles checked are those pages' own.
    SetHelpFolder(vimbrel::test::resourceFolder() + QStringLiteral("/help/"));
    dark->aHelpContents->trigger();
    THelpWindow &help = THelpWindow::instance();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.windowTitle(), "Welcome to Vimbrel - Vimbrel Help");
    auto *f1 = dark->findChild<QShortcut *>(QStringLiteral("scHelp"));
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->key(), QKeySequence(Qt::Key_F1));
    // The shortcut's signal is emitted directly, needing no focus or key delivery; F1 opens a
    // different page from Contents.
    emit f1->activated();
    EXPECT_EQ(help.windowTitle(), "About the Vimbrel user interface - Vimbrel Help");
    help.hide();

    QList<QUrl> opened;
    SetWebAddressOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    // Each web command must open exactly its address from the window's address set, in trigger
    // order.
    dark->aVisitWebSite->trigger();
    dark->aFeedback2->trigger();
    dark->aJoinOnFacebook->trigger();
    const TWebAddresses &addresses = dark->WindowCommands().Addresses();
    EXPECT_EQ(opened, (QList<QUrl> { QUrl(addresses.HomePage), QUrl(addresses.Support), QUrl(addresses.Facebook) }));
    // About waits for its window.
    EXPECT_FALSE(dark->aAbout->isEnabled());
}

TEST_F(DarkTexts, NewCatalogueIsChosenForTheNextStartOnly)
{
    start();
    const QString open = DatabaseFile;
    const QString other = root + "/other.fdb";
    QStringList messages;
    vimbrel::skin::setMessageAnswerer([&messages](const QMessageBox &box) {
        messages.append(box.text());
        return QMessageBox::Ok;
    });
    // The single shot is queued on the dialog, so it runs inside the dialog's event loop once
    // trigger opens it, sets the chosen file and closes with the given code.
    const auto choose = [this](const QString &file, QDialog::DialogCode code) {
        QTimer::singleShot(0, selectBase.get(), [this, file, code] {
            selectBase->SelectedDatabase = file;
            selectBase->done(code);
        });
        dark->aSelectNewDatabase->trigger();
    };
    // Cancelling, or accepting the catalogue already open, changes nothing and shows no message.
    choose(other, QDialog::Rejected);
    choose(open, QDialog::Accepted);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(DatabaseFile, open);

    // Accepting another file stores it for the next start and says so.
    choose(other, QDialog::Accepted);
    EXPECT_EQ(messages, QStringList { "New database will be used after the restart!" });
    EXPECT_EQ(DatabaseFile, other);
    // The open catalogue stays in use meanwhile.
    EXPECT_EQ(dmDark->zCon.database(), catalogue.path());
    // DatabaseFile is set back to the open catalogue's file so code run after this test sees it
    // again.
    DatabaseFile = open;
}
