// The album tree over a real catalogue in the main window: loading and ordering, the commands with their twin tree
// and combo, removing subtrees, renaming same-named siblings, folders turned into albums and drops from outside.
#include "catalogue/BaseFunc.h"
#include "catalogue/ImageFileList.h"
#include "core/HistoryList.h"
#include "mainwindow/AlbumTree.h"
#include "mainwindow/AutoAlbums.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"
#include "mainwindow/WindowSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Answers the album tree's questions from a script.
struct ScriptedPrompts : TAlbumTreePrompts {
    // The answers to the name questions, used in order. Once the list is empty, the question
    // counts as cancelled.
    QStringList names;
    TAutoAlbumsChoice choice;
    bool acceptChoice = true;
    // Returned for every question about removing in subfolders; each test sets it before a drop
    // onto "No Albums".
    QMessageBox::StandardButton removeAnswer = QMessageBox::No;
    QString folder;
    // Counts the auto-albums questions, so a test can check that some drops never ask.
    int choiceAsked = 0;
    bool AskName(const QString &, QString &name) override
    {
        if (names.isEmpty()) {
            return false;
        }
        // Each answer is used once. An empty string is still returned as accepted, which lets a
        // test check that an empty name changes nothing.
        name = names.takeFirst();
        return true;
    }
    bool AskAutoAlbums(TAutoAlbumsChoice &asked, bool fixedRootName) override
    {
        ++choiceAsked;
        // With a fixed root name, the root name the tree put in is kept; only the options are
        // taken from the script.
        if (!fixedRootName) {
            asked.RootName = choice.RootName;
        }
        asked.SkipEmpty = choice.SkipEmpty;
        asked.AddRecursively = choice.AddRecursively;
        asked.SimilarStruct = choice.SimilarStruct;
        return acceptChoice;
    }
    QMessageBox::StandardButton AskRemoveInSubfolders() override { return removeAnswer; }
    QString ChooseFolder() override { return folder; }
};

class AlbumTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is opened and the window settings are written before start() builds the
        // main window on them. Splash and database chooser are made here so they outlive the main
        // windows made by start().
        catalogue.open();
        writeWindowSettings(catalogue.path());
        root = vimbrel::test::makeTempFolder(QStringLiteral("albumtree"));
        splash = std::make_unique<TfrmSplash>(nullptr, nullptr, 0);
        selectBase = std::make_unique<TfrmSelectBase>();
    }

    // Members are destroyed in reverse order, so the filter tree would go before the main window
    // attached to it. Resetting the window first ends it while its twin still exists.
    void TearDown() override { dark.reset(); }

    // Can be called again after dark.reset() to check what survives a new start. Each call gives
    // fresh prompts and a fresh filter twin.
    void start()
    {
        dark = std::make_unique<TfrmDark>(splash.get(), selectBase.get());
        ASSERT_FALSE(dark->StartupStopped());
        dark->drkTreeFolders->setFocusPolicy(Qt::ClickFocus);
        dark->tvTimeLine->setFocusPolicy(Qt::ClickFocus);
        dark->show();
        dark->ShowLeftPage(1);
        auto owned = std::make_unique<ScriptedPrompts>();
        prompts = owned.get();
        // The tree owns the prompts. The raw pointer only lets the tests script answers and is
        // valid until the next start or reset.
        tree().SetPrompts(std::move(owned));
        filter = std::make_unique<QTreeWidget>();
        tree().AttachFilterTree(filter.get());
        QApplication::processEvents();
    }

    TAlbumTree &tree() const { return dark->AlbumTree(); }

    // The captions of a tree's nodes in depth-first order, each indented by a dot per level.
    static QStringList outline(QTreeWidget *widget)
    {
        QStringList out;
        // For a node "A" with a child "C1", the walk gives "A" and then ".C1".
        std::function<void(QTreeWidgetItem *, const QString &)> walk = [&](QTreeWidgetItem *item, const QString &p) {
            for (int i = 0; i < item->childCount(); ++i) {
                out.append(p + item->child(i)->text(0));
                walk(item->child(i), p + QLatin1Char('.'));
            }
        };
        walk(widget->invisibleRootItem(), QString());
        return out;
    }

    QStringList comboTexts() const
    {
        QStringList out;
        for (int i = 0; i < dark->cbCategory->count(); ++i) {
            out.append(dark->cbCategory->itemText(i));
        }
        return out;
    }

    // The main tree, the filter's twin and the combo hold the same albums in the same order.
    void expectInStep(const QStringList &expected)
    {
        EXPECT_EQ(outline(dark->tvCategories), expected);
        EXPECT_EQ(outline(filter.get()), expected);
        QStringList bare;
        for (const QString &text : expected) {
            // The combo shows no levels, so the leading dots are removed: "..Home" becomes "Home".
            bare.append(QString(text).remove(QRegularExpression(QStringLiteral("^\\.+"))));
        }
        EXPECT_EQ(comboTexts(), bare);
    }

    QTreeWidgetItem *node(std::int32_t id) const { return tree().FindNode(id); }

    QString makePictures(const QString &folder, const QStringList &names)
    {
        QDir().mkpath(folder);
        for (const QString &name : names) {
            if (name.endsWith(QLatin1String(".jpg"))) {
                EXPECT_TRUE(vimbrel::test::writeJpeg(folder + QLatin1Char('/') + name, vimbrel::test::jpegSpec(8, 8)));
            } else {
                // Names not ending in .jpg get a small text file, which is not a picture.
                QFile file(folder + QLatin1Char('/') + name);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("text");
            }
        }
        return folder;
    }

    qint64 albumOfFile(const QString &name)
    {
        // The name is put into the SQL text directly, so names used with this helper must hold no
        // quote.
        return catalogue.scalar(QStringLiteral("SELECT CATEGORYID FROM FILES WHERE FILENAME = '%1'").arg(name));
    }

    std::int32_t albumNamed(const QString &name)
    {
        return static_cast<std::int32_t>(
            catalogue.scalar(QStringLiteral("SELECT ID FROM CATEGORIES WHERE NAME = '%1'").arg(name)));
    }

    vimbrel::test::TempCatalogue catalogue;
    QString root;
    std::unique_ptr<TfrmSplash> splash;
    std::unique_ptr<TfrmSelectBase> selectBase;
    std::unique_ptr<TfrmDark> dark;
    std::unique_ptr<QTreeWidget> filter;
    ScriptedPrompts *prompts = nullptr;
};

} // namespace

TEST_F(AlbumTreeTest, LoadsInChildIndexOrderAndAddsBeforeNoAlbumsInAllThreeViews)
{
    const std::int32_t b = AddAlbum(QStringLiteral("B"), 0);
    const std::int32_t a = AddAlbum(QStringLiteral("A"), 0);
    const std::int32_t c2 = AddAlbum(QStringLiteral("C2"), a);
    const std::int32_t c1 = AddAlbum(QStringLiteral("C1"), a);
    // CHILDINDEX, not the order of adding, decides the order: A (1) comes before B (2), and C1 (1)
    // before C2 (2).
    catalogue.exec(QStringLiteral("UPDATE CATEGORIES SET CHILDINDEX = 2 WHERE ID IN (%1, %2)").arg(b).arg(c2));
    catalogue.exec(QStringLiteral("UPDATE CATEGORIES SET CHILDINDEX = 1 WHERE ID IN (%1, %2)").arg(a).arg(c1));
    start();
    expectInStep({ "A", ".C1", ".C2", "B", "No Albums" });
    // The combo counts A=0, C1=1, C2=2 and B=3, so C2 is at 2. "No Albums", found as album 0, is
    // last at 4.
    EXPECT_EQ(tree().FindAlbumComboIndex(c2), 2);
    EXPECT_EQ(tree().FindAlbumComboIndex(0), 4);
    EXPECT_EQ(TAlbumTree::NodeData(node(c1))->Level, 1);

    // Nothing selected: a new album goes before "No Albums"; a sub-album becomes the last child.
    prompts->names = QStringList { "New", "Sub" };
    // With no current node, "New" goes at the end of the top level, before "No Albums". With A
    // current, "Sub" becomes A's last child.
    dark->tvCategories->setCurrentItem(nullptr);
    tree().aAddCategory->trigger();
    dark->tvCategories->setCurrentItem(node(a));
    tree().aAddSubCategory->trigger();
    expectInStep({ "A", ".C1", ".C2", ".Sub", "B", "New", "No Albums" });
    EXPECT_EQ(GetAlbumParentID(albumNamed(QStringLiteral("Sub"))), a);
    // Added albums keep their places after a new start.
    dark.reset();
    start();
    expectInStep({ "A", ".C1", ".C2", ".Sub", "B", "New", "No Albums" });
    // A cancelled or empty name changes nothing.
    prompts->names = QStringList { "" };
    // The first trigger gets the empty name, and the second finds no answers left and so is
    // cancelled. The count stays at the 6 rows A, B, C1, C2, New and Sub, with no row for "No
    // Albums".
    tree().aAddCategory->trigger();
    tree().aAddCategory->trigger();
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM CATEGORIES")), 6);
}

TEST_F(AlbumTreeTest, MovingRenumbersTheSiblingsAndIsOfferedOnlyWhereItChangesSomething)
{
    const std::int32_t one = AddAlbum(QStringLiteral("One"), 0);
    const std::int32_t two = AddAlbum(QStringLiteral("Two"), 0);
    const std::int32_t three = AddAlbum(QStringLiteral("Three"), 0);
    const std::int32_t child = AddAlbum(QStringLiteral("Child"), three);
    start();
    const QStringList loaded = outline(dark->tvCategories);
    ASSERT_EQ(loaded.size(), 5);

    struct Case {
        QTreeWidgetItem *item;
        bool up, down, rename;
    };
    QTreeWidgetItem *first = dark->tvCategories->topLevelItem(0);
    QTreeWidgetItem *third = dark->tvCategories->topLevelItem(2);
    // The first album can only move down and the last top-level one only up. An only child can
    // move neither way. "No Albums" offers no command at all; remove is enabled exactly where
    // rename is.
    const Case cases[] = {
        { first, false, true, true },
        { third, true, false, true },
        { node(child), false, false, true },
        { tree().NoAlbumsNode(), false, false, false },
    };
    for (const Case &c : cases) {
        dark->tvCategories->setCurrentItem(c.item);
        EXPECT_EQ(tree().aMoveUpCategory->isEnabled(), c.up) << c.item->text(0).toStdString();
        EXPECT_EQ(tree().aMoveDownCategory->isEnabled(), c.down) << c.item->text(0).toStdString();
        EXPECT_EQ(tree().aRenameCategory->isEnabled(), c.rename) << c.item->text(0).toStdString();
        EXPECT_EQ(tree().aRemoveCategory->isEnabled(), c.rename) << c.item->text(0).toStdString();
    }

    dark->tvCategories->setCurrentItem(node(three));
    // Two moves up bring Three to the top. The siblings are then renumbered 1, 2, 3 in their new
    // order, as checked below.
    tree().aMoveUpCategory->trigger();
    tree().aMoveUpCategory->trigger();
    expectInStep({ "Three", ".Child", "One", "Two", "No Albums" });
    EXPECT_FALSE(tree().aMoveUpCategory->isEnabled());
    const auto index = [this](std::int32_t id) {
        return catalogue.scalar(QStringLiteral("SELECT CHILDINDEX FROM CATEGORIES WHERE ID = %1").arg(id));
    };
    EXPECT_EQ(index(three), 1);
    EXPECT_EQ(index(one), 2);
    EXPECT_EQ(index(two), 3);
    tree().aMoveDownCategory->trigger();
    expectInStep({ "One", "Three", ".Child", "Two", "No Albums" });

    // The order survives a new start.
    dark.reset();
    start();
    expectInStep({ "One", "Three", ".Child", "Two", "No Albums" });
}

TEST_F(AlbumTreeTest, DraggingAnAlbumMovesItUnlessOntoItselfOrItsDescendants)
{
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const std::int32_t alps = AddAlbum(QStringLiteral("Alps"), trips);
    const std::int32_t home = AddAlbum(QStringLiteral("Home"), 0);
    catalogue.exec(QStringLiteral("UPDATE CATEGORIES SET CHILDINDEX = 2 WHERE ID = %1").arg(home));
    start();
    QTreeWidget *view = dark->tvCategories;
    view->expandAll();
    QApplication::processEvents();
    // The centre of a row counts as a drop onto that album.
    const auto middle = [view](QTreeWidgetItem *item) { return view->visualItemRect(item).center(); };

    // Dropping onto its own child, onto itself or onto "No Albums" leaves the tree unchanged.
    tree().DropAlbum(node(trips), middle(node(alps)));
    tree().DropAlbum(node(trips), middle(node(trips)));
    tree().DropAlbum(node(trips), middle(tree().NoAlbumsNode()));
    expectInStep({ "Trips", ".Alps", "Home", "No Albums" });

    tree().DropAlbum(node(home), middle(node(alps)));
    expectInStep({ "Trips", ".Alps", "..Home", "No Albums" });
    EXPECT_EQ(GetAlbumParentID(home), alps);

    // Empty space: the last top-level album.
    view->expandAll();
    QApplication::processEvents();
    // A point just above the bottom of the viewport lies below every row. Alps becomes a top-level
    // album after Trips, with CHILDINDEX 2, and keeps Home below it.
    tree().DropAlbum(node(alps), QPoint(5, view->viewport()->height() - 2));
    expectInStep({ "Trips", "Alps", ".Home", "No Albums" });
    EXPECT_EQ(GetAlbumParentID(alps), 0);
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT CHILDINDEX FROM CATEGORIES WHERE ID = %1").arg(alps)), 2);
}

TEST_F(AlbumTreeTest, RemovingASubtreeFreesItsPicturesEverywhereAndPrunesTheHistory)
{
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const std::int32_t alps = AddAlbum(QStringLiteral("Alps"), trips);
    const std::int32_t peak = AddAlbum(QStringLiteral("Peak"), alps);
    const std::int32_t home = AddAlbum(QStringLiteral("Home"), 0);
    const QString folder = makePictures(root + QStringLiteral("/p"), { "t.jpg", "a.jpg", "k.jpg", "h.jpg" });
    catalogue.addFileRow(folder + QLatin1Char('/'), QStringLiteral("t.jpg"), trips, QDateTime());
    catalogue.addFileRow(folder + QLatin1Char('/'), QStringLiteral("a.jpg"), alps, QDateTime());
    catalogue.addFileRow(folder + QLatin1Char('/'), QStringLiteral("k.jpg"), peak, QDateTime());
    catalogue.addFileRow(folder + QLatin1Char('/'), QStringLiteral("h.jpg"), home, QDateTime());
    start();
    TAlbumSource &albums = dark->Browsing->Albums();
    const auto open = [&](std::int32_t id) {
        // Setting the current album starts the browsing run; the test waits up to 20 s for it to
        // report.
        QSignalSpy handled(&dark->State(), &TBrowsingState::ReportHandled);
        dark->tvCategories->setCurrentItem(node(id));
        ASSERT_TRUE(handled.wait(20000));
    };
    open(home);
    open(peak);
    ASSERT_EQ(albums.AlbumID(), peak);
    ASSERT_EQ(dark->State().SourceFiles().Count(), 1);
    TImageFileInfo *inMemory = dark->State().SourceFiles().Objects(0);
    // Marks the record shown for k.jpg as changed, so the later save would write it back.
    inMemory->Modified = 1;

    // No album is current during the removal.
    dark->tvCategories->setCurrentItem(nullptr);
    // Removes Trips with Alps and Peak below it, leaving only Home among the 4 albums. Pictures of
    // the removed albums drop to album 0, and the history entry for Peak goes, leaving Home.
    tree().RemoveAlbum(node(trips));
    expectInStep({ "Home", "No Albums" });
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM CATEGORIES")), 1);
    for (const char *name : { "t.jpg", "a.jpg", "k.jpg" }) {
        EXPECT_EQ(albumOfFile(QLatin1String(name)), 0) << name;
    }
    EXPECT_EQ(albumOfFile(QStringLiteral("h.jpg")), home);
    // The record shown keeps no removed album, so saving it writes none back.
    EXPECT_EQ(inMemory->CategoryID, 0);
    dark->SaveChangedRecords();
    EXPECT_EQ(albumOfFile(QStringLiteral("k.jpg")), 0);
    THistoryList &history = albums.AlbumNavHistory();
    ASSERT_EQ(history.HistoryCount(), 1);
    EXPECT_EQ(albums.HistoryAlbum(history.CurrentNode()), home);

    // Clearing all albums also frees h.jpg.
    tree().aClearCategories->trigger();
    expectInStep({ "No Albums" });
    EXPECT_EQ(albumOfFile(QStringLiteral("h.jpg")), 0);
}

TEST_F(AlbumTreeTest, RenamingOneOfTwoSameNamedSiblingsRenamesThatOne)
{
    const std::int32_t parent = AddAlbum(QStringLiteral("Parent"), 0);
    const std::int32_t first = AddAlbum(QStringLiteral("Dup"), parent);
    const std::int32_t second = AddAlbum(QStringLiteral("Dup"), parent);
    const std::int32_t below = AddAlbum(QStringLiteral("Below"), second);
    start();
    TAlbumSource &albums = dark->Browsing->Albums();
    {
        QSignalSpy handled(&dark->State(), &TBrowsingState::ReportHandled);
        // Browsing the album below puts a history entry whose path runs through the album about to
        // be renamed.
        dark->tvCategories->setCurrentItem(node(below));
        ASSERT_TRUE(handled.wait(20000));
    }
    dark->tvCategories->setCurrentItem(node(second));
    ASSERT_TRUE(tree().aRenameCategory->isEnabled());
    prompts->names = QStringList { "Second" };
    // The rename must act on the selected node, not on the first sibling with the same name.
    tree().aRenameCategory->trigger();
    EXPECT_EQ(GetAlbumName(first), "Dup");
    EXPECT_EQ(GetAlbumName(second), "Second");
    expectInStep({ "Parent", ".Dup", ".Second", "..Below", "No Albums" });
    // The history entry of the album below follows its new path.
    THistoryList &history = albums.AlbumNavHistory();
    bool found = false;
    for (int i = 0; i < history.HistoryCount(); ++i) {
        found = found || history.PathAt(i) == QStringLiteral("Parent\\Second\\Below");
    }
    EXPECT_TRUE(found);
}

TEST_F(AlbumTreeTest, AFolderTreeWithALinkLoopBecomesAlbumsOfTheSameShapeWithoutEmptyFolders)
{
    const QString top = root + QStringLiteral("/Holiday");
    makePictures(top, { "a.jpg" });
    makePictures(top + QStringLiteral("/Day1"), { "b.jpg" });
    makePictures(top + QStringLiteral("/Day1/Beach"), { "c.jpg", "notes.txt" });
    makePictures(top + QStringLiteral("/Empty"), { "readme.txt" });
    makePictures(top + QStringLiteral("/Trip/Far"), { "d.jpg" });
    // The link in Day1 points back to Holiday. The drop must not follow it, which the count of
    // four file rows below shows.
    ASSERT_TRUE(QFile::link(top, top + QStringLiteral("/Day1/loop")));
    start();

    prompts->choice = { QStringLiteral("Holiday"), true, true, true };
    tree().DropFiles({ top }, QPoint(5, dark->tvCategories->viewport()->height() - 2));
    // The outer "Holiday" is the root album named in the choice, and the inner one is the dropped
    // folder. "Empty" holds no picture and gets no album.
    expectInStep({ "Holiday", ".Holiday", "..Day1", "...Beach", "..Trip", "...Far", "No Albums" });
    const struct {
        const char *file;
        const char *album;
    } expected[] = { { "a.jpg", "Holiday" }, { "b.jpg", "Day1" }, { "c.jpg", "Beach" }, { "d.jpg", "Far" } };
    const std::int32_t dropRoot = TAlbumTree::NodeData(dark->tvCategories->topLevelItem(0))->ID;
    for (const auto &e : expected) {
        // Two albums are named "Holiday", so the one holding a.jpg is found by its place, the
        // first child of the root, rather than by name.
        const std::int32_t album = QLatin1String(e.file) == QLatin1String("a.jpg")
            ? TAlbumTree::NodeData(dark->tvCategories->topLevelItem(0)->child(0))->ID
            : albumNamed(QLatin1String(e.album));
        EXPECT_EQ(albumOfFile(QLatin1String(e.file)), album) << e.file;
    }
    EXPECT_NE(dropRoot, 0);
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES")), 4);

    // The folder command makes the same shape from a chosen folder, named after it.
    prompts->folder = top;
    tree().aAddFolderStruct->trigger();
    // The first six lines are the drop's albums. The command adds the same shape after them,
    // rooted at an album named after the folder, and adds no file rows.
    EXPECT_EQ(outline(dark->tvCategories).mid(6),
        QStringList({ "Holiday", ".Day1", "..Beach", ".Trip", "..Far", "No Albums" }));
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM FILES")), 4);
}

TEST_F(AlbumTreeTest, UriListsDroppedFromOutsideMarkTheirPlaceAndGiveTheFilesAlbums)
{
    const std::int32_t one = AddAlbum(QStringLiteral("One"), 0);
    const std::int32_t two = AddAlbum(QStringLiteral("Two"), 0);
    catalogue.exec(QStringLiteral("UPDATE CATEGORIES SET CHILDINDEX = 2 WHERE ID = %1").arg(two));
    const QString folder = makePictures(root + QStringLiteral("/in"), { "x.jpg", "y.txt" });
    start();
    QTreeWidget *view = dark->tvCategories;
    QWidget *viewport = view->viewport();
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(folder + QStringLiteral("/x.jpg")),
        QUrl::fromLocalFile(folder + QStringLiteral("/y.txt")) });
    // Sends a drop, or a drag event of the given type, to the viewport and reports whether the
    // tree accepted it.
    const auto send = [&](QEvent::Type type, const QPoint &pos) {
        if (type == QEvent::Drop) {
            QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
            return drop.isAccepted();
        }
        QDragMoveEvent move(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier, type);
        QApplication::sendEvent(viewport, &move);
        return move.isAccepted();
    };
    const QRect twoRow = view->visualItemRect(node(two));

    // The top edge of a row puts the marker before it; the middle of a row clears it.
    EXPECT_TRUE(send(QEvent::DragEnter, twoRow.topLeft() + QPoint(10, 1)));
    EXPECT_EQ(static_cast<TAlbumTreeWidget *>(view)->AlbumDropMarker(), node(two));
    // Setting this environment variable saves a picture of the window with the marker showing.
    const QString shot = qEnvironmentVariable("VIMBREL_ALBUM_TREE_SHOT");
    if (!shot.isEmpty()) {
        dark->grab().save(shot);
    }
    EXPECT_TRUE(send(QEvent::DragMove, view->visualItemRect(node(one)).center()));
    EXPECT_EQ(static_cast<TAlbumTreeWidget *>(view)->AlbumDropMarker(), nullptr);
    EXPECT_TRUE(send(QEvent::DragMove, twoRow.topLeft() + QPoint(10, 1)));

    prompts->choice = { QStringLiteral("Dropped"), false, false, false };
    EXPECT_TRUE(send(QEvent::Drop, twoRow.topLeft() + QPoint(10, 1)));
    // The drop marked before Two makes the new album "Dropped" there, between One and Two.
    expectInStep({ "One", "Dropped", "Two", "No Albums" });
    EXPECT_EQ(static_cast<TAlbumTreeWidget *>(view)->AlbumDropMarker(), nullptr);
    const std::int32_t dropped = albumNamed(QStringLiteral("Dropped"));
    // Files that are not pictures get rows too.
    EXPECT_EQ(albumOfFile(QStringLiteral("x.jpg")), dropped);
    EXPECT_EQ(albumOfFile(QStringLiteral("y.txt")), dropped);

    // Onto the middle of "No Albums": the files leave their album; cancelling the question changes nothing.
    const QPoint none = view->visualItemRect(tree().NoAlbumsNode()).center();
    prompts->removeAnswer = QMessageBox::Cancel;
    // Each drag from outside begins by entering the tree.
    EXPECT_TRUE(send(QEvent::DragEnter, none));
    // With Cancel as the answer the drop is refused, so x.jpg keeps its album.
    send(QEvent::Drop, none);
    EXPECT_EQ(albumOfFile(QStringLiteral("x.jpg")), dropped);
    prompts->removeAnswer = QMessageBox::No;
    send(QEvent::DragEnter, none);
    send(QEvent::Drop, none);
    EXPECT_EQ(albumOfFile(QStringLiteral("x.jpg")), 0);
    EXPECT_EQ(albumOfFile(QStringLiteral("y.txt")), 0);
    // Only the first drop asked for the auto-albums choice; drops onto "No Albums" ask only the
    // remove question.
    EXPECT_EQ(prompts->choiceAsked, 1);
}

TEST_F(AlbumTreeTest, TheAutoAlbumsWindowEnablesAddAndTheStructureOptionAsItsBoxesAllow)
{
    TfrmAutoAlbums window;
    // OK needs a root name, and the structure option needs the recursive box to be checked.
    EXPECT_FALSE(window.btnOK->isEnabled());
    EXPECT_FALSE(window.cbSimilarStruct->isEnabled());
    window.edRootName->setText(QStringLiteral("Root"));
    EXPECT_TRUE(window.btnOK->isEnabled());
    window.edRootName->clear();
    EXPECT_FALSE(window.btnOK->isEnabled());
    window.cbAddRecursively->setChecked(true);
    EXPECT_TRUE(window.cbSimilarStruct->isEnabled());
    window.cbAddRecursively->setChecked(false);
    EXPECT_FALSE(window.cbSimilarStruct->isEnabled());
    EXPECT_EQ(window.windowTitle(), "Add folder(s)");
}

TEST_F(AlbumTreeTest, PicturesDraggedFromTheListTakeTheAlbumAndLeaveTheAlbumShown)
{
    const std::int32_t first = AddAlbum(QStringLiteral("First"), 0);
    const std::int32_t second = AddAlbum(QStringLiteral("Second"), 0);
    const QString folder = makePictures(root + QStringLiteral("/l"), { "x.jpg", "y.jpg" }) + QLatin1Char('/');
    catalogue.addFileRow(folder, QStringLiteral("x.jpg"), first, QDateTime());
    catalogue.addFileRow(folder, QStringLiteral("y.jpg"), first, QDateTime());
    start();
    {
        QSignalSpy handled(&dark->State(), &TBrowsingState::ReportHandled);
        dark->tvCategories->setCurrentItem(node(first));
        ASSERT_TRUE(handled.wait(20000));
    }
    ASSERT_EQ(dark->State().ShownFiles().Count(), 2);
    const QRect secondRow = dark->tvCategories->visualItemRect(node(second));

    // Moving x.jpg to Second takes it out of the shown album First. y.jpg stays, and its record in
    // memory still carries First.
    tree().DropPictures({ folder + QStringLiteral("x.jpg") }, secondRow.center());
    EXPECT_EQ(albumOfFile(QStringLiteral("x.jpg")), second);
    EXPECT_EQ(albumOfFile(QStringLiteral("y.jpg")), first);
    ASSERT_EQ(dark->State().ShownFiles().Count(), 1);
    EXPECT_EQ(dark->State().ShownFiles().Objects(0)->FileName, "y.jpg");
    // The record left in memory carries the album it has in the catalogue.
    EXPECT_EQ(dark->State().SourceFiles().Objects(0)->CategoryID, first);

    // Onto "No Albums": no album, and no new album was made.
    tree().DropPictures(
        { folder + QStringLiteral("y.jpg") }, dark->tvCategories->visualItemRect(tree().NoAlbumsNode()).center());
    // Dropping onto "No Albums" gives album 0. The shown list empties and the count of albums
    // stays at 2.
    EXPECT_EQ(albumOfFile(QStringLiteral("y.jpg")), 0);
    EXPECT_EQ(dark->State().ShownFiles().Count(), 0);
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM CATEGORIES")), 2);
}
