// The people of the selected pictures in the main window over a real catalogue and real pictures: the chips,
// tagging several pictures with the editor, removing chips, filtering by a person, the editor's new names, and
// tags written back and read after a restart.
#include "catalogue/ImageFileInfo.h"
#include "catalogue/PeopleList.h"
#include "controls/VXMultiItems.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/PeopleTagEditor.h"
#include "mainwindow/PeopleTags.h"
#include "mainwindow/filters/FilterFrames.h"
#include "mainwindow/filters/SearchPanel.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/WhenShown.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "platform/skin/MessageBox.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using vimbrel::controls::TVXMultiItems;

namespace {

using Tags = std::vector<TPeopleOnImage>;

// Builds a record in which only the people tags are set. This is enough for the functions that
// read and change People alone.
TImageFileInfo picture(const Tags &tags)
{
    TImageFileInfo record;
    record.People = tags;
    return record;
}

// Collects the chip captions in display order, so a test compares the whole row, including a
// leading "..." chip.
QStringList captions(const TVXMultiItems &chips)
{
    QStringList out;
    for (int i = 0; i < chips.ItemCount(); ++i) {
        out.append(chips.GetItemCaption(i));
    }
    return out;
}

// Each test has a temporary catalogue and a folder "trip" of three small JPEG pictures. The window
// is built only in start(), so a test can store people in the catalogue first and can start the
// window a second time after reopening the catalogue.
class PeopleTagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue.open();
        writeWindowSettings(catalogue.path());
        folder = vimbrel::test::makeTempFolder(QStringLiteral("people")) + QStringLiteral("/trip/");
        QDir().mkpath(folder);
        for (const char *name : { "a.jpg", "b.jpg", "c.jpg" }) {
            // ASSERT_TRUE in SetUp stops the test, since the window must list all three files.
            ASSERT_TRUE(vimbrel::test::writeJpeg(folder + name, vimbrel::test::jpegSpec(32, 24)));
        }
        // The splash and selection windows live for the whole test because start() may build a
        // second main window that uses them.
        splash = std::make_unique<TfrmSplash>(nullptr, nullptr, 0);
        selectBase = std::make_unique<TfrmSelectBase>();
    }

    // The window writes changed records back when it is destroyed, so it goes here while the
    // catalogue is still open.
    void TearDown() override { dark.reset(); }

    // Starts the window (the people list is loaded when it is first shown) and opens the folder.
    void start()
    {
        dark = std::make_unique<TfrmDark>(splash.get(), selectBase.get());
        ASSERT_FALSE(dark->StartupStopped());
        dark->drkTreeFolders->setFocusPolicy(Qt::ClickFocus);
        dark->show();
        // The spy is made before the folder is opened, so the ReportHandled of that load cannot be
        // missed. The wait allows up to 20 seconds.
        QSignalSpy handled(&dark->State(), &TBrowsingState::ReportHandled);
        dark->Browsing->Folders().SetFolderTreePath(folder);
        ASSERT_TRUE(handled.wait(20000));
    }

    // Returns the window's own in-memory record, so assigning to it changes what the chips and the
    // editor see without touching the catalogue. A name that is not shown is reported as a
    // failure.
    TImageFileInfo &record(const char *name) const
    {
        const TImageFileList &shown = dark->State().ShownFiles();
        const int index = shown.IndexOf(folder + QLatin1String(name));
        EXPECT_GE(index, 0) << name;
        return *shown.Objects(index);
    }

    // The selection is cleared first; each selectAt with true adds a picture to it in the order
    // given.
    void select(std::initializer_list<const char *> names)
    {
        vimbrel::imaging::ThumbnailGrid *grid = dark->Browsing->Views().Grid();
        grid->deselectAll();
        for (const char *name : names) {
            grid->selectAt(dark->State().ShownFiles().IndexOf(folder + QLatin1String(name)), true);
        }
    }

    TVXMultiItems &chips() const { return *dark->People().miPeopleTags(); }

    // Opens the editor by a click on the chips' empty space, and types `line` there before OK; returns the line
    // the editor opened with.
    QString tag(const QString &line)
    {
        TfrmPeopleTagEditor &editor = dark->People().Editor();
        QString opened;
        // whenShown runs the callback once the editor shows. It saves the line the editor opened
        // with, replaces it with `line` and accepts.
        whenShown(&editor, [&] {
            opened = editor.miPeople->TextEditor()->toPlainText();
            editor.miPeople->TextEditor()->setPlainText(line);
            editor.btnOK->click();
        });
        TVXMultiItems &panel = chips();
        // The chips are laid out first so their contents rectangle is current. A press 2 pixels
        // inside its bottom-right corner then falls on empty space rather than on a chip.
        panel.LayoutItems();
        const QPoint empty = panel.contentsRect().bottomRight() - QPoint(2, 2);
        QTest::mousePress(&panel, Qt::LeftButton, {}, empty);
        EXPECT_TRUE(panel.TextEditor()->isHidden()) << "the chips are edited in the editor, not in place";
        return opened;
    }

    vimbrel::test::TempCatalogue catalogue;
    QString folder;
    std::unique_ptr<TfrmSplash> splash;
    std::unique_ptr<TfrmSelectBase> selectBase;
    std::unique_ptr<TfrmDark> dark;
};

} // namespace

TEST(PeopleOfASelection, SharedPeopleAndTheMixedMark)
{
    struct Case {
        const char *name;
        std::vector<Tags> pictures;
        TCommonPeople expected;
    };
    // CommonPeople gives the people found on every picture, each once, in the first picture's
    // order. The flag is set when any picture has someone outside that set. For example, {2,0,2}
    // alone gives {2,0} without the flag, and {0,1} with {1} gives {1} with the flag.
    const Case cases[] = {
        { "one picture, a person tagged twice", { { { 2, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 }, { 2, 1, 1, 1, 1 } } },
            { { 2, 0 }, false } },
        { "same people in another order",
            { { { 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 } }, { { 1, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } } },
            { { 0, 1 }, false } },
        { "a person the second lacks", { { { 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0 } }, { { 1, 0, 0, 0, 0 } } },
            { { 1 }, true } },
        { "a person the first lacks", { { { 1, 0, 0, 0, 0 } }, { { 1, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } } },
            { { 1 }, true } },
        // Nothing shared from the start still tells that the pictures differ, so tagging them adds instead of
        // replacing the second picture's people.
        { "no one on the first", { {}, { { 1, 0, 0, 0, 0 } } }, { {}, true } },
        { "no one anywhere", { {}, {} }, { {}, false } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TImageFileInfo> records;
        for (const Tags &tags : c.pictures) {
            records.push_back(picture(tags));
        }
        // The pointers are taken only after `records` is complete, since a push_back that grows
        // the vector would move the records they point to.
        std::vector<const TImageFileInfo *> files;
        for (const TImageFileInfo &r : records) {
            files.push_back(&r);
        }
        EXPECT_EQ(CommonPeople(files), c.expected);
    }
}

TEST(PeopleOfASelection, SettingPeopleInOrderKeepsTheRectanglesOfThoseStaying)
{
    struct Case {
        const char *name;
        Tags before;
        std::vector<int> people;
        Tags after;
        bool changed;
    };
    // SetPeopleInOrder makes the tags exactly `people` in that order. A person already tagged
    // keeps their rectangle and a new one gets zeros. For example, {0:r1, 1:r2} with {2,1} gives
    // {2:zero, 1:r2}. A change returns true and sets PeopleModified to 1.
    const Case cases[] = {
        { "already so", { { 0, 1, 1, 1, 1 }, { 1, 2, 2, 2, 2 } }, { 0, 1 }, { { 0, 1, 1, 1, 1 }, { 1, 2, 2, 2, 2 } },
            false },
        { "swapped", { { 0, 1, 1, 1, 1 }, { 1, 2, 2, 2, 2 } }, { 1, 0 }, { { 1, 2, 2, 2, 2 }, { 0, 1, 1, 1, 1 } },
            true },
        { "one new in front, one dropped", { { 0, 1, 1, 1, 1 }, { 1, 2, 2, 2, 2 } }, { 2, 1 },
            { { 2, 0, 0, 0, 0 }, { 1, 2, 2, 2, 2 } }, true },
        { "new at the end", { { 0, 1, 1, 1, 1 } }, { 0, 3 }, { { 0, 1, 1, 1, 1 }, { 3, 0, 0, 0, 0 } }, true },
        { "nobody", { { 0, 1, 1, 1, 1 } }, {}, {}, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TImageFileInfo record = picture(c.before);
        EXPECT_EQ(SetPeopleInOrder(record, c.people), c.changed);
        EXPECT_EQ(record.People, c.after);
        EXPECT_EQ(record.PeopleModified, c.changed ? 1 : 0);
    }
    // AddMissingPeople appends only the absent people, with zero rectangles, after the existing
    // tags. It returns false when nobody is missing.
    TImageFileInfo record = picture({ { 1, 5, 5, 5, 5 } });
    EXPECT_FALSE(AddMissingPeople(record, { 1 }));
    EXPECT_TRUE(AddMissingPeople(record, { 0, 1, 2 }));
    EXPECT_EQ(record.People, (Tags { { 1, 5, 5, 5, 5 }, { 0, 0, 0, 0, 0 }, { 2, 0, 0, 0, 0 } }));
}

TEST_F(PeopleTagsTest, TaggingSeveralPicturesKeepsTheirRectanglesAndTheTagsSurviveARestart)
{
    const int ann = AddPerson(QStringLiteral("Ann"));
    const int ben = AddPerson(QStringLiteral("Ben"));
    // The people are stored in the catalogue but dropped from the in-memory list, so the count of
    // 2 after start() proves that the window loaded them.
    PeopleList.Clear(); // the window loads the list itself
    start();
    ASSERT_EQ(PeopleList.Count(), 2);
    record("a.jpg").People = { { ann, 1, 2, 3, 4 } };
    record("b.jpg").People = { { ben, 5, 6, 7, 8 }, { ann, 9, 10, 11, 12 } };

    select({ "a.jpg", "b.jpg" });
    // The two pictures differ, so "..." leads, followed by the one person both share.
    EXPECT_EQ(captions(chips()), QStringList({ "...", "ANN" }));
    EXPECT_TRUE(dark->btnTagPeople->isEnabled());

    // "..." stays: everyone listed is added where missing, nothing is removed.
    EXPECT_EQ(tag(QStringLiteral("..., Ann, Cara")), QStringLiteral("..., ANN"));
    // The lookup by "cara" finds the name stored as "Cara", so IndexOf ignores letter case.
    const int cara = PeopleList.IndexOf(QStringLiteral("cara"));
    ASSERT_EQ(cara, 2);
    EXPECT_EQ(captions(chips()), QStringList({ "...", "ANN", "Cara" }));
    EXPECT_EQ(record("a.jpg").People, (Tags { { ann, 1, 2, 3, 4 }, { cara, 0, 0, 0, 0 } }));
    EXPECT_EQ(record("b.jpg").People, (Tags { { ben, 5, 6, 7, 8 }, { ann, 9, 10, 11, 12 }, { cara, 0, 0, 0, 0 } }));
    EXPECT_EQ(record("c.jpg").People, Tags {});

    // Without "...": exactly the people listed, in their order, each keeping its rectangle.
    select({ "b.jpg" });
    EXPECT_EQ(captions(chips()), QStringList({ "BEN", "ANN", "Cara" }));
    // On b.jpg, Cara is dropped and Ann moves in front of Ben. Each keeps the rectangle it had.
    tag(QStringLiteral("ann, Ben"));
    EXPECT_EQ(record("b.jpg").People, (Tags { { ann, 9, 10, 11, 12 }, { ben, 5, 6, 7, 8 } }));
    EXPECT_EQ(record("a.jpg").People, (Tags { { ann, 1, 2, 3, 4 }, { cara, 0, 0, 0, 0 } }));

    dark.reset(); // the changed records are written back as the window goes
    catalogue.close();
    catalogue.open();
    start();
    // After the restart, the name read back from the catalogue is "CARA", although the chip showed
    // "Cara" just after it was typed.
    EXPECT_EQ(PeopleList.Strings(cara), QStringLiteral("CARA"));
    EXPECT_EQ(record("a.jpg").People, (Tags { { ann, 1, 2, 3, 4 }, { cara, 0, 0, 0, 0 } }));
    EXPECT_EQ(record("b.jpg").People, (Tags { { ann, 9, 10, 11, 12 }, { ben, 5, 6, 7, 8 } }));
    EXPECT_EQ(record("c.jpg").People, Tags {});
}

TEST_F(PeopleTagsTest, DeletingChipsRemovesPeopleFromTheSelectedPictures)
{
    const int ann = AddPerson(QStringLiteral("Ann"));
    const int ben = AddPerson(QStringLiteral("Ben"));
    const int cy = AddPerson(QStringLiteral("Cy"));
    PeopleList.Clear();
    start();
    // a.jpg has Ben twice. The chips list the shared people, Ben and Cy, in a.jpg's order with
    // "..." in front, because Ann is only on a.jpg.
    record("a.jpg").People = { { ann, 1, 1, 1, 1 }, { ben, 2, 2, 2, 2 }, { cy, 3, 3, 3, 3 }, { ben, 4, 4, 4, 4 } };
    record("b.jpg").People = { { cy, 5, 5, 5, 5 }, { ben, 6, 6, 6, 6 } };
    record("c.jpg").People = { { ann, 7, 7, 7, 7 } };
    select({ "a.jpg", "b.jpg" });
    ASSERT_EQ(captions(chips()), QStringList({ "...", "BEN", "CY" }));

    // "...": each picture keeps only the people of the other chips, in chip order, with their rectangles.
    chips().DeleteItem(0);
    EXPECT_EQ(record("a.jpg").People, (Tags { { ben, 2, 2, 2, 2 }, { cy, 3, 3, 3, 3 } }));
    EXPECT_EQ(record("b.jpg").People, (Tags { { ben, 6, 6, 6, 6 }, { cy, 5, 5, 5, 5 } }));

    // A person: only their first tag goes.
    record("a.jpg").People.push_back({ ben, 8, 8, 8, 8 });
    // After the first deletion, Ben's chip is at index 0. Deleting it removes only his first tag
    // from a.jpg, so the tag pushed in just before stays. c.jpg, not selected, is neither changed
    // nor marked modified.
    chips().DeleteItem(0);
    EXPECT_EQ(record("a.jpg").People, (Tags { { cy, 3, 3, 3, 3 }, { ben, 8, 8, 8, 8 } }));
    EXPECT_EQ(record("b.jpg").People, (Tags { { cy, 5, 5, 5, 5 } }));
    EXPECT_EQ(record("c.jpg").People, (Tags { { ann, 7, 7, 7, 7 } }));
    EXPECT_EQ(record("c.jpg").PeopleModified, 0);
    EXPECT_EQ(record("a.jpg").PeopleModified, 1);
}

TEST_F(PeopleTagsTest, ClickingAPersonFiltersTheListToThatPersonsPictures)
{
    const int ann = AddPerson(QStringLiteral("Ann"));
    const int ben = AddPerson(QStringLiteral("Ben"));
    PeopleList.Clear();
    start();
    record("a.jpg").People = { { ann, 0, 0, 0, 0 } };
    record("b.jpg").People = { { ben, 0, 0, 0, 0 }, { ann, 0, 0, 0, 0 } };
    // The window's own trees: the filter frame's and the search frame's.
    dark->People().FillPeopleTrees();
    QTreeWidget &filterTree = *dark->FilterPanel().frPeople->tvPeople;
    QTreeWidget &searchTree = *dark->SearchPanel().frSearchPeople->tvPeople;
    ASSERT_EQ(filterTree.topLevelItemCount(), 2);
    EXPECT_EQ(searchTree.topLevelItem(ben)->text(0), QStringLiteral("BEN"));
    select({ "b.jpg" });
    ASSERT_EQ(captions(chips()), QStringList({ "BEN", "ANN" }));
    EXPECT_FALSE(dark->cbUseFilter->isChecked());

    QSignalSpy asked(&dark->People(), &TPeopleTags::FilterByPersonRequested);
    TVXMultiItems &panel = chips();
    panel.LayoutItems();
    // Chip bounds are relative to the contents rectangle, so its top-left corner is added. The
    // pointer moves onto the chip before the press, and the press asks for a filter by Ann's
    // index.
    const vimbrel::controls::TRect &annChip = panel.ItemObject(1).Bounds;
    const QPoint onAnn = QPoint(annChip.Left + 4, annChip.Top + 10) + panel.contentsRect().topLeft();
    QTest::mouseMove(&panel, onAnn);
    QTest::mousePress(&panel, Qt::LeftButton, {}, onAnn);
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.first().first().toInt(), ann);

    QStringList shown;
    for (const auto &entry : dark->State().ShownFiles()) {
        shown.append(entry.Info->FileName);
    }
    // Only pictures showing Ann remain, a.jpg and b.jpg, plus the ".." entry. The grid shows the
    // same three entries.
    EXPECT_EQ(shown, QStringList({ "..", "a.jpg", "b.jpg" })); // folders always pass
    EXPECT_EQ(dark->Browsing->Views().Grid()->count(), 3);
    EXPECT_TRUE(dark->cbUseFilter->isChecked());
    EXPECT_EQ(dark->pcRight->currentIndex(), 2);
    EXPECT_EQ(filterTree.topLevelItem(ann)->checkState(0), Qt::Checked);
    EXPECT_EQ(filterTree.topLevelItem(ben)->checkState(0), Qt::Unchecked);

    // Filtering switched off shows every picture again.
    dark->cbUseFilter->click();
    // With filtering off, the list holds ".." and all three pictures again.
    EXPECT_EQ(dark->State().ShownFiles().Count(), 4);
    EXPECT_EQ(dark->Browsing->Views().Grid()->count(), 4);

    // A refill of the people trees forgets the chosen person.
    dark->People().FillPeopleTrees();
    // Refilling the trees unchecks Ann and empties the filter's people indexes as well.
    EXPECT_EQ(filterTree.topLevelItem(ann)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(dark->State().Filter().FilterPeopleIndexes.empty());
}

TEST_F(PeopleTagsTest, EditorStoresNewNamesOnceOnOkAndRefusesNamesThePeopleTableCannotHold)
{
    start();
    TfrmPeopleTagEditor &editor = dark->People().Editor();
    QStringList messages;
    // Message boxes are answered with Ok and their texts collected, so a refusal can be checked
    // without a dialog.
    vimbrel::skin::setMessageAnswerer([&messages](const QMessageBox &box) {
        messages << box.text();
        return QMessageBox::Ok;
    });
    QSignalSpy added(&editor, &TfrmPeopleTagEditor::PersonAdded);
    // Counts rows in the PEOPLE table itself, independent of the in-memory people list.
    const auto people = [this] { return catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE")); };
    const auto type = [&editor](const QString &line) {
        ASSERT_FALSE(editor.miPeople->TextEditor()->isHidden()) << "typing starts at once";
        editor.miPeople->TextEditor()->setPlainText(line);
    };

    // Cancel stores nobody.
    editor.show();
    type(QStringLiteral("Newbie"));
    editor.btnCancel->click();
    EXPECT_EQ(people(), 0);

    // The items are cleared so the next opening starts with an empty line rather than the
    // cancelled name.
    editor.miPeople->ClearItems();
    editor.show();
    const QString tooLong = QString(41, QLatin1Char('x'));
    // The line mixes a name twice in different case, a name with an emoji and a 41-character name.
    // One message reports both bad names, the editor is not accepted, and even the valid Zed is
    // not stored.
    type(QStringLiteral("Zed, zed, Ann \U0001F600, ") + tooLong);
    editor.btnOK->click();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("emoji")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("longer than 40 characters")));
    EXPECT_EQ(people(), 0) << "a refusal stores nobody";

    // Two new people are stored, each announced once by PersonAdded. The typed "ZED" is stored and
    // shown as "Zed".
    type(QStringLiteral("ZED, Ann"));
    editor.btnOK->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(catalogue.scalar(QStringLiteral("SELECT COUNT(*) FROM PEOPLE WHERE FIRSTNAME = 'Zed'")), 1);
    EXPECT_EQ(people(), 2);
    ASSERT_EQ(editor.miPeople->ItemCount(), 2);
    EXPECT_EQ(editor.miPeople->GetItemCaption(0), QStringLiteral("Zed"));
    // Item values are the people list indexes, found here by lower-case names.
    EXPECT_EQ(editor.miPeople->GetItemValue(0), PeopleList.IndexOf(QStringLiteral("zed")));
    EXPECT_EQ(editor.miPeople->GetItemValue(1), PeopleList.IndexOf(QStringLiteral("ann")));

    // The same name in another letter case is the person stored.
    editor.miPeople->ClearItems();
    editor.show();
    // "zED" matches the stored Zed, so no row is added and the item takes Zed's index.
    type(QStringLiteral("zED"));
    editor.btnOK->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(people(), 2);
    EXPECT_EQ(editor.miPeople->GetItemValue(0), PeopleList.IndexOf(QStringLiteral("zed")));
    // The answerer is removed so it does not outlive this test's captured list.
    vimbrel::skin::setMessageAnswerer(nullptr);
}
