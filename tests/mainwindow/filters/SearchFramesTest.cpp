/*
 * Drives the search filter frames and the search panel through their widgets and checks the
 * criteria and requests they build. TChoices answers every folder, album and dialog prompt from
 * fields the test sets, so no window waits for a user and the test can see what was asked.
 * ApplyCriteria and BuildRequest take the day explicitly, which keeps the date presets repeatable.
 * The panel tests build a TSearchRequest from all frames over a temporary catalogue, and they fill
 * and then empty the global PeopleList within one test.
 */
#include "catalogue/PeopleList.h"
#include "core/Helpers.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/SearchSource.h"
#include "mainwindow/filters/SearchPanel.h"
#include "search/SearchEngine.h"
#include "support/TempCatalogue.h"
#include "mainwindow/filters/FilterFrames.h"
#include "mainwindow/filters/SearchFrames.h"
#include "platform/db/DateTime.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Scripted answers for the prompts the frames raise; a test sets the public fields before it
// triggers the button that asks.
class TChoices : public TSearchFrameChoices {
public:
    QString ChooseFolder(const QString &start) override
    {
        // Records the start folder so a test can check which path the frame offered.
        started = start;
        return folder;
    }
    bool ChooseAlbum(QString &path, int &albumId) override
    {
        path = albumPath;
        albumId = album;
        // An empty album path reports cancel, so the frame must add nothing; the out-parameters
        // are filled either way.
        return !albumPath.isEmpty();
    }
    bool Run(QDialog &dialog) override
    {
        // Counts each dialog shown; `pick` may select items first, and the dialog is reported
        // accepted even when nothing was selected.
        ++runs;
        if (pick) {
            pick(dialog);
        }
        return true;
    }
    QString folder, started, albumPath;
    int album = 0;
    int runs = 0;
    std::function<void(QDialog &)> pick;
};

// Midnight of the given day as a TDateTime, the form in which the date conditions hold their
// bounds.
TDateTime day(int year, int month, int date)
{
    return vimbrel::db::toDateTime(QDateTime(QDate(year, month, date), QTime(0, 0)));
}

} // namespace

TEST(SearchFrames, DatePresetsAgainstTheDayTheSearchStarts)
{
    TChoices choices;
    TfrSearchProps props(choices);
    struct Case {
        int preset;
        QDate today;
        TSearchCondition expected;
    };
    // Each preset gives code 8 with a start and an end one past the period: "today" on 2026-12-16
    // runs from the 16th to the 17th, and last month from 2024-03-15 runs from February 1 to March
    // 1, so the leap day is covered. In these cases the week ends on the latest Sunday not after
    // the day: from Friday the 11th that is December 6, so it starts on November 29. Preset 0
    // gives an empty condition.
    const Case cases[] = {
        { 1, QDate(2026, 12, 16), { 8, day(2026, 12, 16), day(2026, 12, 17) } }, // today
        { 2, QDate(2026, 12, 11), { 8, day(2026, 11, 29), day(2026, 12, 6) } }, // last week, on a Friday
        { 2, QDate(2026, 12, 13), { 8, day(2026, 12, 6), day(2026, 12, 13) } }, // last week, on a Sunday
        { 3, QDate(2024, 3, 15), { 8, day(2024, 2, 1), day(2024, 3, 1) } }, // last month, a leap February
        { 3, QDate(2026, 1, 31), { 8, day(2025, 12, 1), day(2026, 1, 1) } },
        { 4, QDate(2026, 12, 16), { 8, day(2025, 1, 1), day(2026, 1, 1) } }, // last year
        { 0, QDate(2026, 12, 16), {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preset);
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        props.frPropsFileDate->Choose(c.preset);
        EXPECT_EQ(props.ApplyCriteria(c.today).Date, c.expected);
    }

    // Dates set by hand, in either order, give one range.
    props.frPropsFileDate->Choose(5);
    // Preset 5 makes ApplyCriteria read the hand-set fields of this dialog.
    TdlgSpecDates *dates = props.dlgSpecDates;
    dates->comboDateExpr->setCurrentIndex(2);
    dates->deSpec1->setDate(QDate(2020, 5, 1));
    dates->tpSpec1->setTime(QTime(0, 0));
    dates->deSpec2->setDate(QDate(2019, 5, 1));
    dates->tpSpec2->setTime(QTime(0, 0));
    // With combo entry 2 the two dates are sorted, so 2020 then 2019 still gives code 7 from
    // 2019-05-01 to 2020-05-01.
    const TSearchCondition between = props.ApplyCriteria(QDate(2026, 1, 1)).Date;
    EXPECT_EQ(between, (TSearchCondition { 7, day(2019, 5, 1), day(2020, 5, 1) }));
    // Entries 0 and 1 give codes 5 and 3 from the same dates.
    dates->comboDateExpr->setCurrentIndex(0);
    EXPECT_EQ(props.ApplyCriteria(QDate(2026, 1, 1)).Date.Code, 5);
    dates->comboDateExpr->setCurrentIndex(1);
    EXPECT_EQ(props.ApplyCriteria(QDate(2026, 1, 1)).Date.Code, 3);
}

TEST(SearchFrames, SizeDimensionRatingAndTypePresets)
{
    TChoices choices;
    TfrSearchProps props(choices);
    const QDate today(2026, 12, 16);
    // Untouched frames give no dimension test, size and rating codes 0, and every picture
    // extension.
    TSearchCriteriaValues values = props.ApplyCriteria(today);
    EXPECT_FALSE(values.DimensionsActive);
    EXPECT_EQ(values.Size.Code, 0);
    EXPECT_EQ(values.Rating.Code, 0);
    EXPECT_EQ(values.Extensions.size(), kPictureExtensionCount);

    struct Case {
        int preset;
        TSearchCondition dimension, size;
    };
    // Dimension and size presets share their bounds, with sizes scaled by 1024: preset 2 gives 100
    // to 1024 pixels and 100×1024 = 102400 to 1024×1024 = 1048576 bytes. Width and height get the
    // same condition.
    const Case cases[] = {
        { 1, { 6, 100, 0 }, { 6, 102400, 0 } },
        { 2, { 7, 100, 1024 }, { 7, 102400, 1048576 } },
        { 3, { 4, 1024, 0 }, { 4, 1048576, 0 } },
    };
    for (const Case &c : cases) {
        props.frPropsFileDimens->Choose(c.preset);
        props.frPropsFileSize->Choose(c.preset);
        values = props.ApplyCriteria(today);
        EXPECT_TRUE(values.DimensionsActive);
        EXPECT_EQ(values.Width, c.dimension);
        EXPECT_EQ(values.Height, c.dimension);
        EXPECT_EQ(values.Size, c.size);
    }

    // Special size typed larger first: 100 KB to 200 KB.
    props.frPropsFileSize->Choose(4);
    // Combo entry 6 shows the second bound; 200 and 100 come out sorted and scaled, 100×1024 =
    // 102400 to 200×1024 = 204800.
    props.dlgSpecSizes->Size->Combo->setCurrentIndex(6);
    props.dlgSpecSizes->Size->First->setValue(200);
    props.dlgSpecSizes->Size->Second->setValue(100);
    EXPECT_TRUE(props.dlgSpecSizes->Size->Second->isVisibleTo(props.dlgSpecSizes));
    EXPECT_EQ(props.ApplyCriteria(today).Size, (TSearchCondition { 7, 102400, 204800 }));

    // Special dimensions: only the rows whose box is ticked count; typing ticks the box.
    props.frPropsFileDimens->Choose(4);
    // Preset 4 with neither row ticked leaves the dimension test off.
    EXPECT_FALSE(props.ApplyCriteria(today).DimensionsActive);
    props.dlgSpecDimensions->Height->First->setValue(600);
    // Typing a value ticks the row's box by itself, so height counts while width stays code 0.
    EXPECT_TRUE(props.dlgSpecDimensions->cbSetHeight->isChecked());
    props.dlgSpecDimensions->Height->Combo->setCurrentIndex(3);
    values = props.ApplyCriteria(today);
    EXPECT_TRUE(values.DimensionsActive);
    EXPECT_EQ(values.Width.Code, 0);
    EXPECT_EQ(values.Height, (TSearchCondition { 4, 600, 0 }));

    // Rating "between" 4 and 2.
    props.frPropsFileRating->rbSpecialRating->setChecked(true);
    // Only the special rating button enables the combo; entry 6 with 4 and 2 yields code 7 from 2
    // to 4, without any 1024 scaling.
    EXPECT_TRUE(props.frPropsFileRating->Rating->Combo->isEnabled());
    props.frPropsFileRating->Rating->Combo->setCurrentIndex(6);
    props.frPropsFileRating->Rating->First->setValue(4);
    props.frPropsFileRating->Rating->Second->setValue(2);
    EXPECT_EQ(props.ApplyCriteria(today).Rating, (TSearchCondition { 7, 2, 4 }));

    // Types: the dialog offers what is not listed yet.
    choices.pick = [](QDialog &dialog) {
        // The dialog handed to Run is a TdlgFileTypes.
        auto *list = static_cast<TdlgFileTypes &>(dialog).lbFileTypes;
        list->findItems(QStringLiteral("PNG"), Qt::MatchExactly).value(0)->setSelected(true);
        list->findItems(QStringLiteral("JPG"), Qt::MatchExactly).value(0)->setSelected(true);
    };
    // Once JPG and PNG are listed, only those two are searched, in that order.
    props.frPropsFileType->btnAddClick();
    EXPECT_EQ(props.ApplyCriteria(today).Extensions, QStringList({ "JPG", "PNG" }));
    choices.pick = nullptr;
    // Without `pick` nothing is added, and the dialog now offers two entries fewer than all
    // picture extensions.
    props.frPropsFileType->btnAddClick();
    EXPECT_EQ(props.frPropsFileType->Dialog->lbFileTypes->count(), kPictureExtensionCount - 2);
}

TEST(SearchFrames, FoldersAndAlbumsAreListedOnce)
{
    TChoices choices;
    TfrSearchCatalogs catalogs(choices);
    // "sub" must exist on disk, because a folder that doesn't exist is not listed.
    const QString folder = vimbrel::test::makeTempFolder();
    QDir(folder).mkdir(QStringLiteral("sub"));
    // The same folder with and without a trailing slash, plus one that doesn't exist, leaves a
    // single entry stored with a trailing slash.
    catalogs.AddFolder(folder);
    catalogs.AddFolder(folder + u'/');
    catalogs.AddFolder(folder + QStringLiteral("/missing"));
    choices.folder = folder + QStringLiteral("/sub");
    catalogs.deCatalogs->setText(QStringLiteral("/start"));
    // Browse starts from the edit's text, lists the chosen folder and puts it, slash added, back
    // into the edit.
    catalogs.btnBrowse->click();
    EXPECT_EQ(choices.started, "/start");
    EXPECT_EQ(catalogs.Folders(), QStringList({ folder + u'/', folder + QStringLiteral("/sub/") }));
    EXPECT_EQ(catalogs.deCatalogs->text(), folder + QStringLiteral("/sub/"));
    // Delete leaves only the first folder.
    catalogs.btnDeleteClick();
    EXPECT_EQ(catalogs.Folders(), QStringList({ folder + u'/' }));

    TfrSearchCategories albums(choices);
    choices.albumPath = QStringLiteral("Family/Summer/");
    choices.album = 12;
    // Picking album 12 twice lists it once.
    albums.cmbCategoriesButtonClick();
    albums.cmbCategoriesButtonClick();
    EXPECT_EQ(albums.AlbumIDs(), (std::vector<int> { 12 }));
    choices.albumPath.clear();
    // With an empty path ChooseAlbum reports cancel and the list stays as it was.
    albums.cmbCategoriesButtonClick();
    EXPECT_EQ(albums.AlbumIDs(), (std::vector<int> { 12 }));
    albums.btnClearClick();
    EXPECT_TRUE(albums.AlbumIDs().empty());
}

TEST(SearchPanel, ListedSubfoldersAreSearchedOnceAndFoldersCompareExactly)
{
    // With subfolders searched, "/photos/2020/" is dropped under "/photos/" together with its
    // duplicate, while "/Photos/x/" stays because case counts. The result is sorted by character
    // code, so "/Photos/x/" comes before "/other/" and "/photos/".
    const QStringList listed { "/photos/2020/", "/photos/", "/Photos/x/", "/photos/2020/", "/other/" };
    EXPECT_EQ(TSearchPanel::SearchFolders(listed, true), QStringList({ "/Photos/x/", "/other/", "/photos/" }));
    // Without subfolders every distinct folder is kept, and the duplicate appears once.
    EXPECT_EQ(TSearchPanel::SearchFolders(listed, false),
        QStringList({ "/Photos/x/", "/other/", "/photos/", "/photos/2020/" }));
}

TEST(SearchPanel, TheRequestTakesWhatTheFramesHold)
{
    vimbrel::test::TempCatalogue catalogue;
    catalogue.open();
    auto settings = vimbrel::mainwindow::MainSettings::defaults(QString());
    QTreeView list;
    QTreeView tree;
    TBrowsing browsing(TBrowsingWidgets { &tree, &list }, settings);
    TChoices choices;
    QWidget host;
    // The panel works on the state and search objects of `browsing`, so results are read back from
    // there.
    TSearchPanel panel(&host, browsing.State(), browsing.Search(), choices);
    TSearchRequest request;
    // Nothing to look in: no request, and "Search" shows an empty result at once, without the search window.
    EXPECT_FALSE(panel.BuildRequest(request, QDate(2026, 12, 16)));
    panel.btnSearchClick();
    // Even without a request the source switches to search results, which hold nothing.
    EXPECT_EQ(browsing.State().SourceKind(), TBrowsingState::SourceSearch);
    EXPECT_EQ(browsing.Search().SearchResults().Count(), 0);

    // PeopleList is global; it is cleared before use and again at the end so other tests start
    // without Anna and Ben.
    PeopleList.Clear();
    PeopleList.Add(QStringLiteral("Anna"), 41);
    PeopleList.Add(QStringLiteral("Ben"), 42);
    panel.frSearchPeople->tvPeople->AddNode(QStringLiteral("Anna"));
    panel.frSearchPeople->tvPeople->AddNode(QStringLiteral("Ben"));
    // Rows follow the order they were added, so item 1 is Ben and only his ID 42 is sent.
    panel.frSearchPeople->tvPeople->topLevelItem(1)->setCheckState(0, Qt::Checked);
    panel.frSearchFiles->edName->setText(QStringLiteral("IMG_000?"));
    // The catalogue box is unticked, yet the request still goes to the catalogue because a person
    // is chosen.
    panel.frSearchCatalogs->cbSearchInDB->setChecked(false);
    // Size preset 3 means at least 1024×1024 bytes: 2 MB passes and 1000 bytes fails.
    panel.frSearchProps->frPropsFileSize->Choose(3);
    ASSERT_TRUE(panel.BuildRequest(request, QDate(2026, 12, 16)));
    EXPECT_EQ(request.PeopleIDs, (std::vector<std::int32_t> { 42 }));
    EXPECT_EQ(request.NameText, "IMG_000?");
    // People are looked for in the catalogue whatever the box says.
    EXPECT_TRUE(request.SearchInDatabase);
    EXPECT_TRUE(request.Criteria.SearchComparator.CheckSize(2 * 1048576));
    EXPECT_FALSE(request.Criteria.SearchComparator.CheckSize(1000));
    EXPECT_FALSE(request.Criteria.SearchComparator.DimensionsActive);
    EXPECT_EQ(request.Criteria.Extensions.size(), kPictureExtensionCount);

    // "Clear" empties the name, the lists and the people, and keeps the properties.
    panel.btnClearClick();
    EXPECT_TRUE(panel.frSearchFiles->edName->text().isEmpty());
    EXPECT_TRUE(panel.frSearchPeople->tvPeople->ChosenIndexes().empty());
    EXPECT_EQ(panel.frSearchProps->frPropsFileSize->Chosen(), 3);
    PeopleList.Clear();
}
