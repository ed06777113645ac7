/*
 * Builds the Search page and turns what its frames hold into a search. The constructor puts the
 * five frames into a frame bar in the host's column, with a row of Clear, Last results and Search
 * buttons below it. On Search, BuildRequest collects the chosen people, folders and albums and
 * folds the property conditions into the request's comparator. If something can be searched and a
 * search window is set, edited rows are written back to the catalogue and the window runs the
 * request. The search source then gets the found files, or an empty list, and shows them. Last
 * results and Clear only switch the view or empty the frames.
 */
#include "mainwindow/filters/SearchPanel.h"

#include "catalogue/PeopleList.h"
#include "controls/FrameBar.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/SaveChangedRecords.h"
#include "mainwindow/browse/SearchSource.h"
#include "mainwindow/filters/FilterFrames.h"
#include "search/ProcessSearch.h"
#include "search/SearchEngine.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Width, height and rating go through this helper, which narrows both operands to 32-bit integers;
// size and date are set directly in BuildRequest because they need 64-bit and double operands.
void setCondition(
    TComparObj &comparator, void (TComparObj::*set)(int, std::int32_t, std::int32_t), const TSearchCondition &condition)
{
    (comparator.*set)(condition.Code, std::int32_t(condition.A), std::int32_t(condition.B));
}

} // namespace

TSearchPanel::TSearchPanel(
    QWidget *host, TBrowsingState &state, TSearchSource &source, TSearchFrameChoices &choices, QObject *parent)
    : QObject(parent)
    , frSearchFiles(new TfrSearchFiles)
    , frSearchCatalogs(new TfrSearchCatalogs(choices))
    , frSearchCategories(new TfrSearchCategories(choices))
    , frSearchPeople(new TfrSearchPeople)
    , frSearchProps(new TfrSearchProps(choices))
    , btnClear(new QPushButton(QStringLiteral("Clear"), host))
    , btnShowResults(new QPushButton(QStringLiteral("Last results"), host))
    , btnSearch(new QPushButton(QStringLiteral("Search"), host))
    , m_state(state)
    , m_source(source)
    , m_bar(new vimbrel::controls::TFrameBar(host))
{
    m_bar->setObjectName(QStringLiteral("fbSearchBar"));
    m_bar->AddItem(QStringLiteral("Files"), frSearchFiles);
    m_bar->AddItem(QStringLiteral("Catalogs"), frSearchCatalogs);
    m_bar->AddItem(QStringLiteral("Categories"), frSearchCategories);
    m_bar->AddItem(QStringLiteral("People"), frSearchPeople);
    m_bar->AddItem(QStringLiteral("Properties"), frSearchProps);
    // The bar goes in before the button row, so it takes the top of the host's column and the
    // buttons sit under it.
    QBoxLayout *column = HostLayout(host);
    column->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnClear);
    buttons->addStretch(1);
    buttons->addWidget(btnShowResults);
    buttons->addWidget(btnSearch);
    column->addLayout(buttons);
    btnSearch->setDefault(true);
    connect(btnSearch, &QPushButton::clicked, this, &TSearchPanel::btnSearchClick);
    connect(btnShowResults, &QPushButton::clicked, this, &TSearchPanel::btnShowResultsClick);
    connect(btnClear, &QPushButton::clicked, this, &TSearchPanel::btnClearClick);
}

// Sorting before std::unique is what lets unique drop every duplicate, since it only removes
// neighbours. Example: {"/a/b/", "/a/", "/a/"} becomes {"/a/", "/a/b/"}; with subfolders on, only
// "/a/" is left.
QStringList TSearchPanel::SearchFolders(QStringList folders, bool subfolders)
{
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    if (!subfolders) {
        return folders;
    }
    // After sorting, all folders that share a prefix lie in one run directly after that prefix, so
    // comparing with the last kept folder is enough.
    QStringList kept;
    for (const QString &folder : folders) {
        // Every folder ends with "/", so a kept folder's subfolders start with its text.
        if (kept.isEmpty() || !folder.startsWith(kept.last())) {
            kept << folder;
        }
    }
    return kept;
}

// When it returns false, PeopleIDs, Folders and SearchAlbumIDs are already overwritten and the
// rest of `request` is left as it was.
bool TSearchPanel::BuildRequest(TSearchRequest &request, const QDate &today) const
{
    request.PeopleIDs.clear();
    // ChosenIndexes are top-level rows of the people tree. Each row's text is looked up by name in
    // PeopleList, and a name that is no longer listed adds no ID.
    for (int index : frSearchPeople->tvPeople->ChosenIndexes()) {
        const int listed = PeopleList.IndexOf(frSearchPeople->tvPeople->topLevelItem(index)->text(0));
        if (listed >= 0) {
            request.PeopleIDs.push_back(PeopleList.ID(listed));
        }
    }
    const bool subfolders = frSearchCatalogs->cbSearchSubdir->isChecked();
    request.Folders = SearchFolders(frSearchCatalogs->Folders(), subfolders);
    request.SearchAlbumIDs = frSearchCategories->AlbumIDs();
    // A request with no folder, no album and no person has nothing to search, so the other fields
    // and the criteria are not filled.
    if (request.Folders.isEmpty() && request.SearchAlbumIDs.empty() && request.PeopleIDs.empty()) {
        return false;
    }
    request.SearchInCaption = frSearchFiles->cbSearchInCaption->isChecked();
    request.NameText = frSearchFiles->edName->text();
    request.SearchSubfolders = subfolders;
    // Choosing people forces a database search even when the checkbox is off, because person IDs
    // are only matched in the catalogue.
    request.SearchInDatabase = !request.PeopleIDs.empty() || frSearchCatalogs->cbSearchInDB->isChecked();
    request.SearchSubAlbums = frSearchCategories->cbSearchSubCat->isChecked();

    const TSearchCriteriaValues values = frSearchProps->ApplyCriteria(today);
    request.Criteria.Extensions = values.Extensions;
    TComparObj &comparator = request.Criteria.SearchComparator;
    comparator.SetDimensionsActive(values.DimensionsActive);
    setCondition(comparator, &TComparObj::SetWidthCondition, values.Width);
    setCondition(comparator, &TComparObj::SetHeightCondition, values.Height);
    setCondition(comparator, &TComparObj::SetRatingCondition, values.Rating);
    // Size keeps 64-bit operands so that large byte counts are not cut off. Date passes its double
    // operands through unchanged, keeping the time of day in their fraction.
    comparator.SetSizeCondition(values.Size.Code, std::int64_t(values.Size.A), std::int64_t(values.Size.B));
    comparator.SetDateCondition(values.Date.Code, values.Date.A, values.Date.B);
    return true;
}

// Builds the request for today, runs it in the search window when there is one, and always hands a
// result list to the source and shows it.
void TSearchPanel::btnSearchClick()
{
    TSearchRequest request;
    // Starts empty, so a request with nothing to search, or no window set, shows an empty result
    // list.
    TImageFileList found { TImageFileList::OwnsRecords, true };
    // With nothing to look in the search source shows empty at once, without the search window.
    if (BuildRequest(request, QDate::currentDate()) && m_window) {
        // The search reads the catalogue: what the user changed in the list shown goes there first.
        m_state.SettleRows();
        // The report counts write-back failures over every source file. Failures are reported
        // through ErrorOccurred, but the search still runs.
        TSaveReport report;
        for (const TImageFileList::Entry &entry : m_state.SourceFiles()) {
            WriteBackRecord(entry.Info, entry.Path, report);
        }
        if (report.Failed > 0) {
            emit ErrorOccurred(SaveFailureText(report));
        }
        m_window->Execute(request);
        // The window's results are moved out, so they pass to the source without being copied.
        found = std::move(m_window->SearchResults());
    }
    m_source.SetSearchResults(std::move(found));
    m_source.ShowSearchResults();
}

void TSearchPanel::btnShowResultsClick()
{
    // When search results are already the shown source, nothing is done; otherwise the view
    // switches back to the last results kept by the source.
    if (m_state.SourceKind() != TBrowsingState::SourceSearch) {
        m_source.ShowSearchResults();
    }
}

void TSearchPanel::btnClearClick()
{
    // Clears only the name, folder, album and people choices. The checkboxes and property frames
    // keep their settings.
    frSearchFiles->edName->clear();
    frSearchCatalogs->btnClearClick();
    frSearchCategories->btnClearClick();
    frSearchPeople->tvPeople->ClearChoices();
}
