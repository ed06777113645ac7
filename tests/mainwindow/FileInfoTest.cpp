// File Info and the album, rating and caption commands on the main window over a real catalogue: what the
// summary shows for one picture and for several, the status text, ratings and captions written back and read
// again after a restart, albums in the album source, and the question about unsaved metadata edits.
#include "catalogue/BaseFunc.h"
#include "catalogue/ImageFileList.h"
#include "core/Helpers.h"
#include "controls/StarView.h"
#include "mainwindow/AlbumTree.h"
#include "mainwindow/AssignCommands.h"
#include "mainwindow/Categories.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/FileInfoSummary.h"
#include "controls/VXPropertyEditor.h"
#include "mainwindow/metadata/MetadataEditors.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/WindowSettings.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "platform/skin/MessageBox.h"
#include "support/PictureBuilder.h"
#include "support/TempCatalogue.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QToolButton>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Answers the album commands' questions with what the test set.
class FakeAssignPrompts : public TAssignPrompts {
public:
    // Writes the scripted Name into the out parameter whatever it holds. An empty Name stands for
    // Cancel, so the album command gets false and makes no album.
    bool AskName(const QString &, QString &name) override
    {
        name = Name;
        return !Name.isEmpty();
    }
    // Records every path the command offers as preselected, in call order, so tests can check what
    // was preselected. A negative Chosen cancels, while 0 is accepted; the tests use 0 for "No
    // Albums".
    bool ChooseAlbum(const QString &path, std::int32_t &albumId) override
    {
        Asked.append(path);
        albumId = Chosen;
        return Chosen >= 0;
    }
    QString Name;
    // -1 by default, so a command that asks without a scripted answer is cancelled.
    std::int32_t Chosen = -1;
    // Empty until a command asks; the tests read an entry "" as nothing preselected.
    QStringList Asked;
};

// Each test starts from a fresh catalogue, temp folder, splash and select-base form. The main
// window is built only by start(), so a test can destroy it and call start() again to read back
// what the first window wrote.
class FileInfo : public ::testing::Test {
protected:
    // The catalogue must be open before the window settings are written for its path and before
    // any window is made.
    void SetUp() override
    {
        catalogue.open();
        writeWindowSettings(catalogue.path());
        root = vimbrel::test::makeTempFolder(QStringLiteral("info"));
        splash = std::make_unique<TfrmSplash>(nullptr, nullptr, 0);
        selectBase = std::make_unique<TfrmSelectBase>();
    }

    // The window goes first, while the scripted message answerer is still installed. Then the
    // answerer is cleared so it does not outlive the lambdas of this test.
    void TearDown() override
    {
        dark.reset();
        vimbrel::skin::setMessageAnswerer({});
    }

    void start()
    {
        // splash and selectBase outlive every window made here, since they are fixture members
        // destroyed after dark.
        dark = std::make_unique<TfrmDark>(splash.get(), selectBase.get());
        ASSERT_FALSE(dark->StartupStopped());
        dark->drkTreeFolders->setFocusPolicy(Qt::ClickFocus);
        // The fake is handed over to the assign commands, which keep it. prompts stays a plain
        // pointer into it and is only good while this window lives.
        auto fake = std::make_unique<FakeAssignPrompts>();
        prompts = fake.get();
        dark->Assign().SetPrompts(std::move(fake));
        // A fixed size keeps the window's layout the same in every run.
        dark->resize(1200, 800);
        dark->show();
    }

    // A folder of pictures of the given sizes, each with a catalogue row in an album (0: none).
    QString makeFolder(const QString &name, const QList<QSize> &sizes, std::int32_t album = 0)
    {
        // The path ends in a slash, so callers can append file names and compare it with the
        // catalogue field shown in edCatalog.
        const QString path = root + QLatin1Char('/') + name + QLatin1Char('/');
        QDir().mkpath(path);
        for (int i = 0; i < sizes.size(); ++i) {
            // The i-th size becomes p<i>.jpg, e.g. sizes {40x30, 40x30, 20x10} give p0.jpg, p1.jpg
            // and p2.jpg.
            const QString file = QStringLiteral("p%1.jpg").arg(i);
            EXPECT_TRUE(
                vimbrel::test::writeJpeg(path + file, vimbrel::test::jpegSpec(sizes[i].width(), sizes[i].height())));
            // With album 0 no row is written here. With an album, every row gets the same fixed
            // date and time.
            if (album != 0) {
                catalogue.addFileRow(path, file, album, QDateTime(QDate(2012, 4, 5), QTime(9, 0)));
            }
        }
        return path;
    }

    template <typename Change> void waitFor(Change change)
    {
        // The spy is made before the change, and the helper returns only after a ReportHandled, so
        // the shown list is complete when the test goes on. After 20 seconds the wait fails.
        QSignalSpy handled(&dark->State(), &TBrowsingState::ReportHandled);
        change();
        ASSERT_TRUE(handled.wait(20000));
    }

    void openFolder(const QString &path)
    {
        // Setting the tree path starts reading the folder; the list is shown once its report is
        // handled.
        waitFor([&] { dark->Browsing->Folders().SetFolderTreePath(path); });
    }

    // Selects grid entries by index, as clicks with Ctrl would.
    void selectInGrid(const QList<int> &indexes)
    {
        vimbrel::imaging::ThumbnailGrid *grid = dark->Browsing->Views().Grid();
        // Clearing first makes the selection exactly the indexes given, whatever an earlier call
        // left.
        grid->deselectAll();
        for (int index : indexes) {
            // The true flag adds to the selection as a Ctrl click does, rather than replacing it.
            grid->selectAt(index, true);
        }
    }

    // Indexes are positions in the shown list, the same ones indexOf returns and the grid uses;
    // the record belongs to that list.
    const TImageFileInfo *shown(int index) const { return dark->State().ShownFiles().Objects(index); }
    // Searches the shown list by file name only, folders included (the tests find "sub" this way).
    // It gives -1 when nothing matches, which the tests use to check that a picture left the view.
    int indexOf(const QString &name) const
    {
        const TImageFileList &files = dark->State().ShownFiles();
        for (int i = 0; i < files.Count(); ++i) {
            if (files.Objects(i)->FileName == name) {
                return i;
            }
        }
        return -1;
    }

    void clickStar(int cell)
    {
        // Each star cell is taken as 16 pixels wide, and the press goes to the middle of the cell.
        // Cell 4 gives the point (72, 8), after which the test expects a rating of 4.
        const QPointF at(cell * 16 + 8, 8);
        QMouseEvent press(
            QEvent::MouseButtonPress, at, dark->svRating->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        // Sent straight to the star control, so no window focus or real mouse is involved.
        QApplication::sendEvent(dark->svRating, &press);
    }

    // Declared first, so destroyed last, after the window that uses it.
    vimbrel::test::TempCatalogue catalogue;
    QString root;
    std::unique_ptr<TfrmSplash> splash;
    std::unique_ptr<TfrmSelectBase> selectBase;
    // Declared after splash and selectBase, so it is destroyed before the two forms it was given.
    std::unique_ptr<TfrmDark> dark;
    // Not owned; set again by every start().
    FakeAssignPrompts *prompts = nullptr;
};

TImageFileInfo *record(const QString &name, std::int64_t size, std::vector<std::int32_t> people)
{
    // The record is returned for the caller to hand on; the tests pass it straight to
    // TImageFileList::Add. Only the person id is set in each People entry, and the other four
    // fields are zero.
    auto *info = new TImageFileInfo;
    info->FileName = name;
    info->FileSize = size;
    for (std::int32_t person : people) {
        info->People.push_back({ person, 0, 0, 0, 0 });
    }
    return info;
}

} // namespace

TEST(FileInfoSummary, PeopleOnEveryFileAreSharedAndOthersMakeThePeopleMixed)
{
    constexpr std::int32_t anna = 0;
    constexpr std::int32_t ben = 1;
    struct Case {
        std::vector<std::int32_t> first;
        std::vector<std::int32_t> second;
        std::vector<std::int32_t> shared;
        bool mixed;
    };
    // Shared people keep the first file's order: {ben, anna} and {anna, ben} share {ben, anna}.
    // The summary is mixed whenever some file has a person not shared by all, even when nothing is
    // shared, and only two files without people are not mixed.
    const Case cases[] = {
        { { anna, ben }, { ben }, { ben }, true },
        { { ben }, { ben, anna }, { ben }, true },
        { { ben, anna }, { anna, ben }, { ben, anna }, false },
        { { ben }, {}, {}, true },
        // Nothing shared from the start: a file with people still makes them mixed.
        { {}, { ben }, {}, true },
        { {}, {}, {}, false },
    };
    for (const Case &c : cases) {
        TImageFileList files;
        files.Add(QStringLiteral("/a/1.jpg"), record(QStringLiteral("1.jpg"), 100, c.first));
        files.Add(QStringLiteral("/a/2.jpg"), record(QStringLiteral("2.jpg"), 50, c.second));
        // A folder entry is added to each list to show that folders are left out of the count and
        // size: Count is 2 and TotalSize is 100 + 50 = 150.
        auto *folder = new TImageFileInfo;
        folder->IsFolder = 1;
        files.Add(QStringLiteral("/a/sub"), folder);
        const TFileInfoValues values = TFileInfoSummary::Summarize(files, { 2, 0, 1 });
        EXPECT_EQ(values.People, c.shared);
        EXPECT_EQ(values.PeopleMixed, c.mixed);
        EXPECT_EQ(values.Count, 2);
        EXPECT_EQ(values.TotalSize, 150);
        // With two files summarised, the fields that describe one file stay blank.
        EXPECT_TRUE(values.FileName.isEmpty());
        EXPECT_EQ(values.FileSize, 0);
    }
}

TEST_F(FileInfo, RatingsAndCaptionsAreWrittenWithTheChangedRecordsAndReadBackAfterARestart)
{
    const QString folder = makeFolder(QStringLiteral("beach"), { QSize(40, 30), QSize(40, 30), QSize(20, 10) });
    start();
    openFolder(folder);
    const int first = indexOf(QStringLiteral("p0.jpg"));
    const int second = indexOf(QStringLiteral("p1.jpg"));
    // The first two pictures are rated and captioned together; p2.jpg is left out to show that
    // only the selection changes.
    selectInGrid({ first, second });
    clickStar(4);
    // The spy is made after the rating so it counts only the caption. Setting the text emits
    // CaptionsChanged once, carrying both selected indexes.
    QSignalSpy captions(&dark->Assign(), &TAssignCommands::CaptionsChanged);
    dark->edCaption->setText(QStringLiteral("Dunes"));
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions[0][0].value<QList<int>>(), (QList<int> { first, second }));
    for (int index : { first, second }) {
        EXPECT_EQ(shown(index)->Rating, 4);
        EXPECT_EQ(shown(index)->Caption, "Dunes");
        EXPECT_TRUE(shown(index)->Modified);
        // The grid's info text for each thumbnail shows the caption at once.
        EXPECT_EQ(dark->Browsing->Views().Grid()->infoText(index), "Dunes");
    }
    EXPECT_EQ(shown(indexOf(QStringLiteral("p2.jpg")))->Rating, 0);
    // A key on one picture changes that one only.
    selectInGrid({ first });
    dark->Assign().aSetTwoStars->trigger();
    EXPECT_EQ(shown(first)->Rating, 2);
    EXPECT_EQ(shown(second)->Rating, 4);

    // Destroying the window writes the modified records, so the catalogue is queried only after it
    // is gone: p0.jpg ends with 2 stars, p1.jpg with 4.
    dark.reset();
    EXPECT_EQ(catalogue.scalar("SELECT RATING FROM FILES WHERE FILENAME = 'p0.jpg'"), 2);
    EXPECT_EQ(catalogue.scalar("SELECT RATING FROM FILES WHERE FILENAME = 'p1.jpg'"), 4);
    EXPECT_EQ(catalogue.scalar("SELECT COUNT(*) FROM FILES WHERE CAPTION = 'Dunes'"), 2);

    // A new window reads the folder again, so everything checked next comes back from what the
    // first window stored.
    start();
    openFolder(folder);
    selectInGrid({ indexOf(QStringLiteral("p1.jpg")) });
    EXPECT_EQ(dark->edCaption->text(), "Dunes");
    EXPECT_EQ(dark->svRating->StarsSelected(), 4);
    EXPECT_EQ(dark->edFileName->text(), "p1.jpg");
    EXPECT_EQ(dark->edCatalog->text(), folder);
    // Only the blank "..." is ruled out for the date label.
    EXPECT_NE(dark->lblDateTime->text(), "...");
    // The status bar counts the selection and sums its sizes with FormatFileSize; for one picture
    // that is the size of p1.jpg on disk.
    EXPECT_EQ(dark->sbMain->currentMessage(),
        "Files selected: 1; Size: " + FormatFileSize(QFileInfo(folder + "p1.jpg").size()));
}

TEST_F(FileInfo, AMixedSelectionShowsWhatItSharesAndNoStars)
{
    const QString folder = makeFolder(QStringLiteral("mixed"), { QSize(40, 30), QSize(20, 10) });
    // An empty subfolder is made so that a folder entry can be selected alone later on.
    ASSERT_TRUE(QDir().mkpath(folder + "sub"));
    start();
    openFolder(folder);
    const int a = indexOf(QStringLiteral("p0.jpg"));
    const int b = indexOf(QStringLiteral("p1.jpg"));
    selectInGrid({ a, b });
    // The caption goes to both pictures but the rating only to p0.jpg. The two then share a
    // caption and differ in stars: the shared caption is shown, and the differing rating shows no
    // stars.
    dark->edCaption->setText(QStringLiteral("Same"));
    selectInGrid({ a });
    dark->Assign().SetRating(3);
    selectInGrid({ a, b });

    EXPECT_EQ(dark->edCaption->text(), "Same");
    EXPECT_EQ(dark->svRating->StarsSelected(), 0);
    // With two pictures, the one-file fields are blank: an empty name and "..." for dimensions and
    // size. The folder is shared and still shown.
    EXPECT_EQ(dark->edFileName->text(), "");
    EXPECT_EQ(dark->lblDimensions->text(), "...");
    EXPECT_EQ(dark->lblFileSize->text(), "...");
    EXPECT_EQ(dark->edCatalog->text(), folder);
    const std::int64_t total = shown(a)->FileSize + shown(b)->FileSize;
    EXPECT_EQ(dark->sbMain->currentMessage(), "Files selected: 2; Size: " + FormatFileSize(total));
    // Hovering menu entries shows their tips and clears the bar; the count comes back afterwards.
    QStatusTipEvent tip(QStringLiteral("Copy selected images"));
    QApplication::sendEvent(dark.get(), &tip);
    EXPECT_EQ(dark->sbMain->currentMessage(), "Copy selected images");
    // A status tip with an empty text counts as leaving the menu entry, and the selection's count
    // is put back.
    QStatusTipEvent noTip { QString() };
    QApplication::sendEvent(dark.get(), &noTip);
    EXPECT_EQ(dark->sbMain->currentMessage(), "Files selected: 2; Size: " + FormatFileSize(total));
    // Metadata pages exist for one JPEG only; their command does nothing meanwhile.
    EXPECT_FALSE(dark->pcFileInfo->isTabVisible(TFileInfoSummary::kExifPage));
    // Triggering the EXIF command while its page is hidden leaves the summary page current.
    dark->FileInfo().aShowEXIFInfo->trigger();
    EXPECT_EQ(dark->pcFileInfo->currentIndex(), TFileInfoSummary::kSummaryPage);
    // A rating given to both by a command is shown at once.
    dark->Assign().aSetThreeStars->trigger();
    EXPECT_EQ(dark->svRating->StarsSelected(), 3);

    // A folder alone: the blank summary and nothing counted.
    selectInGrid({ indexOf(QStringLiteral("sub")) });
    EXPECT_EQ(dark->edCaption->text(), "");
    EXPECT_EQ(dark->lblDimensions->text(), "...");
    EXPECT_EQ(dark->sbMain->currentMessage(), "Files selected: 0; Size: 0 b");

    selectInGrid({ indexOf(QStringLiteral("p0.jpg")) });
    // One JPEG selected brings back the EXIF page, and the command now switches to it. The chosen
    // tab index, 1, is kept in the settings.
    EXPECT_TRUE(dark->pcFileInfo->isTabVisible(TFileInfoSummary::kExifPage));
    dark->FileInfo().aShowEXIFInfo->trigger();
    EXPECT_EQ(dark->pcFileInfo->currentIndex(), TFileInfoSummary::kExifPage);
    EXPECT_EQ(dark->Settings().LastInfoTab, 1);
}

TEST_F(FileInfo, ARatingSetInTheAlbumSourceSurvivesAChangeOfSource)
{
    // AddAlbum with parent 0 makes a top-level album and returns its id. makeFolder writes both
    // rows into it, so the album source lists both pictures.
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const QString folder = makeFolder(QStringLiteral("trips"), { QSize(30, 20), QSize(30, 20) }, trips);
    start();
    waitFor([&] { dark->Browsing->Albums().OpenAlbum(trips); });
    selectInGrid({ indexOf(QStringLiteral("p1.jpg")) });
    dark->Assign().aSetFiveStars->trigger();

    // Changing to the folder source has to write the album's changed record: the catalogue already
    // holds 5 before the album is opened again.
    openFolder(folder);
    EXPECT_EQ(catalogue.scalar("SELECT RATING FROM FILES WHERE FILENAME = 'p1.jpg'"), 5);
    EXPECT_EQ(shown(indexOf(QStringLiteral("p1.jpg")))->Rating, 5);
    waitFor([&] { dark->Browsing->Albums().OpenAlbum(trips); });
    EXPECT_EQ(shown(indexOf(QStringLiteral("p1.jpg")))->Rating, 5);
    // p0.jpg was never rated and keeps 0, so the 5 stays tied to p1.jpg alone.
    EXPECT_EQ(shown(indexOf(QStringLiteral("p0.jpg")))->Rating, 0);
}

TEST_F(FileInfo, PicturesGivenAnotherAlbumLeaveTheAlbumShown)
{
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const std::int32_t home = AddAlbum(QStringLiteral("Home"), 0);
    makeFolder(QStringLiteral("move"), { QSize(30, 20), QSize(30, 20), QSize(30, 20) }, trips);
    start();
    waitFor([&] { dark->Browsing->Albums().OpenAlbum(trips); });
    // All three rows are in Trips, so the album shows three pictures.
    ASSERT_EQ(dark->State().ShownFiles().Count(), 3);

    // The album shown: the picture stays.
    selectInGrid({ indexOf(QStringLiteral("p0.jpg")) });
    // The combo follows the selected picture's album; FindAlbumComboIndex maps an album id to its
    // combo row.
    EXPECT_EQ(dark->cbCategory->currentIndex(), dark->AlbumTree().FindAlbumComboIndex(trips));
    // Choosing the album already shown changes nothing in the view.
    dark->Assign().cbCategoryChange(dark->AlbumTree().FindAlbumComboIndex(trips));
    EXPECT_EQ(dark->State().ShownFiles().Count(), 3);

    // Another album from the combo: it leaves the view, and is written with its new album.
    dark->Assign().cbCategoryChange(dark->AlbumTree().FindAlbumComboIndex(home));
    EXPECT_EQ(dark->State().ShownFiles().Count(), 2);
    EXPECT_EQ(indexOf(QStringLiteral("p0.jpg")), -1);
    // The catalogue row is written at once, not only when the album is left: its CATEGORYID is
    // already Home.
    EXPECT_EQ(catalogue.scalar("SELECT CATEGORYID FROM FILES WHERE FILENAME = 'p0.jpg'"), home);

    // "Set Category..." over two pictures of one album preselects it; a new album from the panel button is made at
    // once, shown in the combo, and takes the pictures out of the album shown.
    selectInGrid({ indexOf(QStringLiteral("p1.jpg")), indexOf(QStringLiteral("p2.jpg")) });
    // Both pictures are in Trips, so the dialog is offered the path "Trips\" with its trailing
    // separator. Answering Trips again keeps both in view.
    prompts->Chosen = trips;
    dark->Assign().aSetCategoryExecute();
    EXPECT_EQ(prompts->Asked, QStringList { "Trips\\" });
    EXPECT_EQ(dark->State().ShownFiles().Count(), 2);
    prompts->Name = QStringLiteral("Beach");
    // The add button asks for a name through the fake. "Beach" is made under parent 0 and found
    // again by FindAlbumID.
    dark->btnAddCategory->click();
    const std::int32_t beach = FindAlbumID(0, QStringLiteral("Beach"));
    ASSERT_NE(beach, 0);
    // The new album is placed second from the end of the combo.
    EXPECT_EQ(dark->cbCategory->itemText(dark->cbCategory->count() - 2), "Beach");
    // Both selected pictures now belong to Beach, so the Trips view empties. Opening Beach shows
    // them.
    EXPECT_EQ(dark->State().ShownFiles().Count(), 0);
    waitFor([&] { dark->Browsing->Albums().OpenAlbum(beach); });
    EXPECT_EQ(dark->State().ShownFiles().Count(), 2);
}

TEST_F(FileInfo, SetCategoryAsksWithNothingPreselectedForMixedAlbumsAndIgnoresFolders)
{
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const QString folder = makeFolder(QStringLiteral("cat"), { QSize(30, 20), QSize(30, 20) });
    QDir().mkpath(folder + "sub");
    start();
    openFolder(folder);
    // The count includes the folder entry, and is checked unchanged at the end.
    const int count = dark->State().ShownFiles().Count();
    selectInGrid({ indexOf(QStringLiteral("sub")) });
    prompts->Chosen = trips;
    // A folder alone gives the command nothing to work on, so no question is asked.
    dark->Assign().aSetCategoryExecute();
    EXPECT_TRUE(prompts->Asked.isEmpty());

    // p0.jpg alone, with no album, is offered "No Albums". Chosen still holds trips, so p0.jpg is
    // put in Trips.
    selectInGrid({ indexOf(QStringLiteral("p0.jpg")) });
    dark->Assign().aSetCategoryExecute();
    // Now p0.jpg is in Trips and p1.jpg in no album, so the albums differ and an empty path is
    // offered. Answering 0 takes both out of any album.
    selectInGrid({ indexOf(QStringLiteral("p0.jpg")), indexOf(QStringLiteral("p1.jpg")) });
    prompts->Chosen = 0;
    dark->Assign().aSetCategoryExecute();
    EXPECT_EQ(prompts->Asked, (QStringList { "No Albums", "" }));
    // Outside the album source the pictures stay; the combo shows no album for "No Albums".
    EXPECT_EQ(dark->State().ShownFiles().Count(), count);
    EXPECT_EQ(shown(indexOf(QStringLiteral("p0.jpg")))->CategoryID, 0);
    // -1 means no combo row is current, which is how no album is shown.
    EXPECT_EQ(dark->cbCategory->currentIndex(), -1);
}

TEST_F(FileInfo, UnsavedMetadataEditsAreSavedOrDroppedBeforeTheSelectionMoves)
{
    const QString folder = makeFolder(QStringLiteral("meta"), { QSize(30, 20), QSize(30, 20) });
    start();
    openFolder(folder);
    TFileInfoSummary &info = dark->FileInfo();
    vimbrel::metadata::TMetadataEditors &editors = dark->MetadataEditors();
    // Every metadata write is collected by file name, so the test can see which file got saved and
    // when.
    QStringList written;
    QObject::connect(&editors, &vimbrel::metadata::TMetadataEditors::FileWritten,
        [&](const QString &fileName) { written << fileName; });
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    // Each message box is answered with the current value of answer, which the test changes
    // between steps. The question texts are kept in asked.
    vimbrel::skin::setMessageAnswerer([&](const QMessageBox &box) {
        asked.append(box.text());
        return answer;
    });
    // Clicking the box turns auto-save off, as asserted, so a change leads to a question.
    editors.AutoSaveExifBox()->click();
    ASSERT_FALSE(dark->Settings().AutoSaveEXIF);
    // The user changes a value in the EXIF grid.
    const auto edit = [&editors] {
        // Emitting the grid's change signal is enough to mark the EXIF editor as changed, without
        // a real value.
        emit editors.EXIFEditor()->OnItemChanged(nullptr, vimbrel::controls::piString);
        ASSERT_TRUE(editors.ExifChanged());
    };

    const int p0 = indexOf(QStringLiteral("p0.jpg"));
    const int p1 = indexOf(QStringLiteral("p1.jpg"));
    selectInGrid({ p0 });
    // The file whose metadata is shown is the single selected picture, and the editors follow it.
    const QString shownFile = info.MetadataFileName();
    ASSERT_EQ(shownFile, folder + "p0.jpg");
    EXPECT_EQ(editors.MetadataFileName(), shownFile);
    edit();
    selectInGrid({ p1 });
    // Answering No drops the change: nothing is written, the changed flag is cleared, and the
    // editors move on to p1.jpg.
    EXPECT_EQ(asked, QStringList { "EXIF information is changed! Save it?" });
    EXPECT_TRUE(written.isEmpty());
    EXPECT_FALSE(editors.ExifChanged());
    EXPECT_EQ(editors.MetadataFileName(), folder + "p1.jpg");

    // Yes: saved into the file shown so far, before the editors move on.
    answer = QMessageBox::Yes;
    edit();
    selectInGrid({ p0 });
    // The save goes to p1.jpg, the file shown when the edit was made, not to p0.jpg that was
    // selected next.
    EXPECT_EQ(written, QStringList { folder + "p1.jpg" });
    EXPECT_EQ(editors.MetadataFileName(), shownFile);

    // Ticked: saved without a question.
    editors.AutoSaveExifBox()->click();
    EXPECT_TRUE(dark->Settings().AutoSaveEXIF);
    edit();
    selectInGrid({ p1 });
    // With auto-save on, p0.jpg is written as the selection moves, and no third question is asked.
    EXPECT_EQ(written, QStringList({ folder + "p1.jpg", shownFile }));
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(FileInfo, TheDetailListsSelectionIsSummarisedAndRatedIn3DMode)
{
    const QString folder = makeFolder(QStringLiteral("list"), { QSize(30, 20), QSize(30, 20), QSize(30, 20) });
    start();
    // titleButtonsItems1Click is called before the folder opens, and the selection below is then
    // made in drkListFiles rather than in the grid.
    dark->titleButtonsItems1Click();
    openFolder(folder);
    QItemSelectionModel *selection = dark->drkListFiles->selectionModel();
    const QAbstractItemModel *model = dark->drkListFiles->model();
    const int a = indexOf(QStringLiteral("p0.jpg"));
    const int c = indexOf(QStringLiteral("p2.jpg"));
    for (int row : { a, c }) {
        // Whole rows are selected through the list's own selection model, and the status bar
        // follows it as it follows the grid.
        selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    const std::int64_t total = shown(a)->FileSize + shown(c)->FileSize;
    EXPECT_EQ(dark->sbMain->currentMessage(), "Files selected: 2; Size: " + FormatFileSize(total));
    // The spy is made after the selection, so it sees only the redraws caused by the rating.
    QSignalSpy redrawn(model, &QAbstractItemModel::dataChanged);
    dark->Assign().aSetThreeStars->trigger();
    EXPECT_EQ(shown(a)->Rating, 3);
    EXPECT_EQ(shown(c)->Rating, 3);
    EXPECT_EQ(shown(indexOf(QStringLiteral("p1.jpg")))->Rating, 0);
    // The list's rows of both pictures are redrawn with their new rating.
    QList<int> rows;
    for (const QList<QVariant> &change : redrawn) {
        rows.append(change[0].toModelIndex().row());
    }
    // There is exactly one dataChanged per rated picture, in row order a then c; p1.jpg's row is
    // not redrawn.
    EXPECT_EQ(rows, (QList<int> { a, c }));
}

TEST_F(FileInfo, TheAlbumDialogSelectsAPathReadingLevelsAsItGoes)
{
    const std::int32_t trips = AddAlbum(QStringLiteral("Trips"), 0);
    const std::int32_t alps = AddAlbum(QStringLiteral("Alps"), trips);
    AddAlbum(QStringLiteral("Home"), 0);
    TdlgCategories dialog;
    // ShowNoAlbums adds a "No Albums" entry, so the tree has three top-level items: the two top
    // albums and that entry.
    dialog.ShowNoAlbums = true;
    struct Case {
        QString path;
        QString selected; // empty: nothing
    };
    // A path is album names, each ended by a backslash. The dialog selects the deepest level it
    // finds and stops at the first name it cannot find. It selects nothing when the first level is
    // unknown or the path is empty.
    const Case cases[] = {
        { "Trips\\Alps\\", "Alps" },
        { "Trips\\Nowhere\\", "Trips" },
        { "Home\\Deeper\\", "Home" }, // no children to go into
        { "Nowhere\\", "" },
        { "No Albums", "No Albums" },
        { "", "" },
    };
    for (const Case &c : cases) {
        dialog.AlbumPath = c.path;
        dialog.FormShow();
        QTreeWidgetItem *current = dialog.tvCategories->currentItem();
        EXPECT_EQ(current ? current->text(0) : QString(), c.selected) << c.path.toStdString();
        // OK is enabled exactly when an item is current.
        EXPECT_EQ(dialog.btnOk->isEnabled(), current != nullptr);
    }
    ASSERT_EQ(dialog.tvCategories->topLevelItemCount(), 3);
    // Trips has an unread level below it until it is expanded.
    QTreeWidgetItem *tripsNode = dialog.tvCategories->topLevelItem(0);
    ASSERT_EQ(tripsNode->childCount(), 1);
    EXPECT_EQ(tripsNode->child(0)->text(0), "");
    // Expanding reads the level and puts Alps in place of that child, so there is still one child.
    tripsNode->setExpanded(true);
    ASSERT_EQ(tripsNode->childCount(), 1);
    EXPECT_EQ(tripsNode->child(0)->text(0), "Alps");

    dialog.AlbumPath = "Trips\\Alps\\";
    dialog.FormShow();
    // Clicking OK accepts the dialog and gives back the chosen album's id, with the path
    // unchanged.
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.AlbumID, alps);
    EXPECT_EQ(dialog.AlbumPath, "Trips\\Alps\\");
}
