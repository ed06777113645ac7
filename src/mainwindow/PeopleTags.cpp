/*
 * Keeps the main window's people chips in step with the selected pictures and writes chip edits
 * back into their records. Selection changes run ShowSelectionPeople, which reduces the selected
 * file records with CommonPeople and rebuilds the chips. The Tag people command copies the chips
 * into the modal editor and, on OK, applies them with AddMissingPeople while "..." remains, or
 * with SetPeopleInOrder otherwise. Deleting a chip removes tags directly, clicking one adds the
 * person to the browsing filter, and any change to records ends in PeopleChanged.
 */
#include "mainwindow/PeopleTags.h"

#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileInfo.h"
#include "catalogue/PeopleList.h"
#include "controls/VXMultiItems.h"
#include "core/ExceptionText.h"
#include "core/Language.h"
#include "mainwindow/PeopleTagEditor.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/BrowsingState.h"

#include <QAction>
#include <QTreeWidget>

#include <algorithm>
#include <exception>

const QString TPeopleTags::kMixedCaption = QStringLiteral("...");

namespace {

bool tagged(const TImageFileInfo &record, int person)
{
    return std::any_of(record.People.begin(), record.People.end(),
        [person](const TPeopleOnImage &tag) { return tag.PeopleIndex == person; });
}

} // namespace

// The first non-folder record seeds the list, without duplicates. Each later record drops the
// people it lacks, and sets Mixed when it drops one or holds someone not on the list. Null entries
// and folders are skipped; with none left the result is empty and not mixed. Example: {1,2} then
// {2,3} gives [2], mixed.
TCommonPeople CommonPeople(const std::vector<const TImageFileInfo *> &files)
{
    TCommonPeople common;
    bool first = true;
    for (const TImageFileInfo *file : files) {
        if (!file || file->IsFolder) {
            continue;
        }
        if (first) {
            // One chip per person, also for a person tagged twice on the picture.
            for (const TPeopleOnImage &tag : file->People) {
                if (std::find(common.People.begin(), common.People.end(), tag.PeopleIndex) == common.People.end()) {
                    common.People.push_back(tag.PeopleIndex);
                }
            }
            first = false;
            continue;
        }
        // Compared until the answer is known: with nothing shared left a picture with people still makes the
        // selection mixed, so that tagging it never replaces their tags.
        if (common.People.empty() && common.Mixed) {
            break;
        }
        // remove_if keeps the shared people at the front in their first-picture order and returns
        // the start of the leftovers, which erase then cuts off.
        const auto lacking = std::remove_if(
            common.People.begin(), common.People.end(), [file](int person) { return !tagged(*file, person); });
        if (lacking != common.People.end()) {
            common.People.erase(lacking, common.People.end());
            common.Mixed = true;
        }
        // This check also marks the selection mixed when the first picture had no people and a
        // later one has some, since nothing can be removed from an empty list.
        if (!common.Mixed) {
            for (const TPeopleOnImage &tag : file->People) {
                if (std::find(common.People.begin(), common.People.end(), tag.PeopleIndex) == common.People.end()) {
                    common.Mixed = true;
                    break;
                }
            }
        }
    }
    return common;
}

bool AddMissingPeople(TImageFileInfo &record, const std::vector<int> &people)
{
    bool added = false;
    for (int person : people) {
        if (!tagged(record, person)) {
            // Appended after the existing tags with its other four fields zero; existing tags keep
            // their place and values.
            record.People.push_back({ person, 0, 0, 0, 0 });
            added = true;
        }
    }
    if (added) {
        record.PeopleModified = 1;
    }
    return added;
}

bool SetPeopleInOrder(TImageFileInfo &record, const std::vector<int> &people)
{
    std::vector<TPeopleOnImage> &tags = record.People;
    const bool same = tags.size() == people.size()
        && std::equal(people.begin(), people.end(), tags.begin(),
            [](int person, const TPeopleOnImage &tag) { return tag.PeopleIndex == person; });
    if (same) {
        return false;
    }
    // The result is built in place, front to back, so after step pos the first pos+1 tags name the
    // first pos+1 people. The search starts at pos so placed tags are never reused, and a person
    // listed twice gets a second, new tag. Example: tags [A,B,C], people [C,D]: swapping gives
    // [C,B,A]; D is missing, so B moves to the end and slot 1 becomes D, giving [C,D,A,B]; the
    // resize leaves [C,D].
    for (std::size_t pos = 0; pos < people.size(); ++pos) {
        const auto found = std::find_if(tags.begin() + std::ptrdiff_t(std::min(pos, tags.size())), tags.end(),
            [person = people[pos]](const TPeopleOnImage &tag) { return tag.PeopleIndex == person; });
        if (found != tags.end()) {
            std::iter_swap(tags.begin() + std::ptrdiff_t(pos), found);
        } else if (pos < tags.size()) {
            tags.push_back(tags[pos]);
            tags[pos] = { people[pos], 0, 0, 0, 0 };
        } else {
            tags.push_back({ people[pos], 0, 0, 0, 0 });
        }
    }
    tags.resize(people.size());
    record.PeopleModified = 1;
    return true;
}

TPeopleTags::TPeopleTags(TBrowsingState &state, TBrowseViews &views, QWidget *window)
    : QObject(window)
    , aTagPeople(new QAction(this))
    , m_state(state)
    , m_views(views)
    , m_chips(new vimbrel::controls::TVXMultiItems(window))
    , m_editor(new TfrmPeopleTagEditor(window))
{
    using vimbrel::controls::TVXMultiItems;
    aTagPeople->setObjectName(QStringLiteral("aTagPeople"));
    aTagPeople->setEnabled(false);
    m_chips->setObjectName(QStringLiteral("miPeopleTags"));
    m_chips->SetAutoSize(true);
    m_chips->SetMinHeight(26);
    // One empty row until the first layout fits the chips.
    m_chips->setFixedHeight(26 + 2 * m_chips->frameWidth());
    connect(aTagPeople, &QAction::triggered, this, &TPeopleTags::aTagPeopleExecute);
    // Direct connections run the handlers inside the control's emit, so the cancelEdit written by
    // miPeopleTagsBeforeEdit is seen by the control before it continues.
    connect(m_chips, &TVXMultiItems::OnBeforeEdit, this, &TPeopleTags::miPeopleTagsBeforeEdit, Qt::DirectConnection);
    connect(m_chips, &TVXMultiItems::OnDeleteItem, this, &TPeopleTags::miPeopleTagsDeleteItem, Qt::DirectConnection);
    connect(m_chips, &TVXMultiItems::OnItemClick, this, &TPeopleTags::miPeopleTagsItemClick, Qt::DirectConnection);
    // m_chipsHeight starts at -1, so the first resize always reports; after that ChipsResized
    // fires only when the height really changes.
    connect(m_chips, &TVXMultiItems::OnResize, this, [this] {
        if (m_chips->height() != m_chipsHeight) {
            m_chipsHeight = m_chips->height();
            emit ChipsResized();
        }
    });
    connect(m_editor, &TfrmPeopleTagEditor::PersonAdded, this, &TPeopleTags::PersonAdded);
    connect(&m_views, &TBrowseViews::SelectionChanged, this, &TPeopleTags::ShowSelectionPeople);
    connect(&m_views, &TBrowseViews::RefreshFileInfoRequested, this, &TPeopleTags::ShowSelectionPeople);
    ApplyLanguage();
    // The chips are emptied and the command disabled before the list goes, so neither refers to
    // records of the old list.
    connect(&m_state, &TBrowsingState::AboutToClearList, this, [this] {
        m_chips->ClearItems();
        aTagPeople->setEnabled(false);
    });
}

TPeopleTags::~TPeopleTags() = default;

void TPeopleTags::ApplyLanguage()
{
    aTagPeople->setText(GetLangText(kLangCaptions, 3650, QStringLiteral("Tag people")));
}

std::vector<TImageFileInfo *> TPeopleTags::SelectedRecords() const
{
    std::vector<TImageFileInfo *> records;
    const TImageFileList &shown = m_state.ShownFiles();
    for (int index : m_views.SelectedFiles()) {
        // Only in-range indexes with an existing non-folder record are kept, so callers may
        // dereference every returned pointer.
        if (index >= 0 && index < shown.Count() && shown.Objects(index) && !shown.Objects(index)->IsFolder) {
            records.push_back(shown.Objects(index));
        }
    }
    return records;
}

void TPeopleTags::ShowSelectionPeople()
{
    const std::vector<TImageFileInfo *> records = SelectedRecords();
    aTagPeople->setEnabled(!records.empty());
    const TCommonPeople common = CommonPeople({ records.begin(), records.end() });
    ShowPeople(common.People, common.Mixed);
}

void TPeopleTags::ShowPeople(const std::vector<int> &people, bool mixed)
{
    m_chips->ClearItems();
    if (mixed) {
        m_chips->AddItem(kMixedCaption, kMixedValue);
    }
    // A chip's value is the person's ID, not the list index, so later steps map chips back to
    // PeopleList by caption.
    for (int person : people) {
        if (person >= 0 && person < PeopleList.Count()) {
            m_chips->AddItem(PeopleList.Strings(person), PeopleList.ID(person));
        }
    }
}

void TPeopleTags::aTagPeopleExecute()
{
    // The editor is refilled on each run: completion offers the whole PeopleList, and its chips
    // are copies of the current chips, values included.
    vimbrel::controls::TVXMultiItems *editorChips = m_editor->miPeople;
    QStringList names;
    for (int i = 0; i < PeopleList.Count(); ++i) {
        names.append(PeopleList.Strings(i));
    }
    editorChips->SetKnownNames(names);
    editorChips->ClearItems();
    for (int i = 0; i < m_chips->ItemCount(); ++i) {
        editorChips->AddItem(m_chips->GetItemCaption(i), m_chips->GetItemValue(i));
    }
    if (m_editor->exec() != QDialog::Accepted) {
        return;
    }

    // Each caption is mapped back to its PeopleList index by name; a caption not found gets a chip
    // but no tag.
    m_chips->ClearItems();
    std::vector<int> people;
    int mixedAt = -1;
    for (int i = 0; i < editorChips->ItemCount(); ++i) {
        const QString caption = editorChips->GetItemCaption(i);
        m_chips->AddItem(caption, editorChips->GetItemValue(i));
        if (caption == kMixedCaption) {
            mixedAt = int(people.size());
            people.push_back(kMixedValue);
            continue;
        }
        const int person = PeopleList.IndexOf(caption);
        if (person >= 0) {
            people.push_back(person);
        }
    }
    const bool mixed = mixedAt >= 0;
    if (mixed) {
        // The mixed mark goes to the front, the person that stood first takes its place.
        std::swap(people[0], people[std::size_t(mixedAt)]);
        // Erasing the front drops the mark, so the first person ends where "..." stood:
        // [A,B,...,C] becomes [...,B,A,C] and then [B,A,C]. The order only decides where
        // AddMissingPeople appends.
        people.erase(people.begin());
    }

    bool changed = false;
    for (TImageFileInfo *record : SelectedRecords()) {
        // The call comes before the || so every selected record is updated even after an earlier
        // one changed.
        changed = (mixed ? AddMissingPeople(*record, people) : SetPeopleInOrder(*record, people)) || changed;
    }
    if (changed) {
        emit PeopleChanged();
    }
}

void TPeopleTags::miPeopleTagsBeforeEdit(QObject *, bool &cancelEdit)
{
    // With nothing selected, cancelEdit is left as the control passed it; otherwise the modal
    // editor runs first and cancelEdit is set afterwards.
    if (!SelectedRecords().empty()) {
        // The chips are edited in the editor window, not in place.
        aTagPeople->trigger();
        cancelEdit = false;
    }
}

void TPeopleTags::miPeopleTagsDeleteItem(QObject *, const QString &caption, int val)
{
    bool changed = false;
    if (val != kMixedValue) {
        const int person = PeopleList.IndexOf(caption);
        if (person < 0) {
            return;
        }
        // Only the first tag naming the person is erased, so a person tagged twice keeps one tag;
        // records without the person stay unmarked.
        for (TImageFileInfo *record : SelectedRecords()) {
            const auto tag = std::find_if(record->People.begin(), record->People.end(),
                [person](const TPeopleOnImage &t) { return t.PeopleIndex == person; });
            if (tag != record->People.end()) {
                record->People.erase(tag);
                record->PeopleModified = 1;
                changed = true;
            }
        }
    } else {
        // Only the people of the chips that stay remain, in chip order, each with its own rectangle.
        std::vector<int> people;
        for (int i = 0; i < m_chips->ItemCount(); ++i) {
            const QString other = m_chips->GetItemCaption(i);
            if (other == kMixedCaption) {
                continue;
            }
            const int person = PeopleList.IndexOf(other);
            if (person >= 0) {
                people.push_back(person);
            }
        }
        // Every selected record is rewritten and marked, even when it already held exactly these
        // people.
        for (TImageFileInfo *record : SelectedRecords()) {
            std::vector<TPeopleOnImage> kept;
            for (int person : people) {
                const auto tag = std::find_if(record->People.begin(), record->People.end(),
                    [person](const TPeopleOnImage &t) { return t.PeopleIndex == person; });
                if (tag != record->People.end()) {
                    kept.push_back(*tag);
                }
            }
            record->People = std::move(kept);
            record->PeopleModified = 1;
            changed = true;
        }
    }
    if (changed) {
        emit PeopleChanged();
    }
}

void TPeopleTags::miPeopleTagsItemClick(QObject *, const QString &caption, int)
{
    const int person = PeopleList.IndexOf(caption);
    if (person < 0 || caption == kMixedCaption) {
        return;
    }
    if (m_filterTree) {
        // The filter tree's rows follow PeopleList order, so the index is the row; a tree shorter
        // than the list ends the click without touching the filter.
        if (person >= m_filterTree->topLevelItemCount()) {
            return;
        }
        m_filterTree->topLevelItem(person)->setCheckState(0, Qt::Checked);
    }
    TFilterSettings filter = m_state.Filter();
    // The person enters the stored filter only once, but FilterByPersonRequested is emitted either
    // way.
    if (std::find(filter.FilterPeopleIndexes.begin(), filter.FilterPeopleIndexes.end(), person)
        == filter.FilterPeopleIndexes.end()) {
        filter.FilterPeopleIndexes.push_back(person);
        m_state.SetFilter(filter);
    }
    emit FilterByPersonRequested(person);
}

void TPeopleTags::SetPeopleTrees(QTreeWidget *filterTree, QTreeWidget *searchTree)
{
    m_filterTree = filterTree;
    m_searchTree = searchTree;
    FillPeopleTrees();
}

void TPeopleTags::FillPeopleTrees()
{
    // A tree never set, or destroyed since, reads as null through its QPointer and is skipped.
    for (QTreeWidget *tree : { m_filterTree.data(), m_searchTree.data() }) {
        if (!tree) {
            continue;
        }
        // Filling is no choice of the user's: the trees' change signals stay quiet.
        const QSignalBlocker quiet(tree);
        tree->clear();
        for (int i = 0; i < PeopleList.Count(); ++i) {
            auto *node = new QTreeWidgetItem(tree, { PeopleList.Strings(i) });
            node->setCheckState(0, Qt::Unchecked);
        }
    }
    // A refill loses every chosen person, in the filter too.
    TFilterSettings filter = m_state.Filter();
    if (!filter.FilterPeopleIndexes.empty()) {
        filter.FilterPeopleIndexes.clear();
        m_state.SetFilter(filter);
    }
}

void TPeopleTags::RefreshPeopleLists()
{
    try {
        // The window may be shown without a catalogue (it never is in the program).
        if (dmDark) {
            LoadPeopleList();
        }
    } catch (...) {
        emit ErrorOccurred(ExceptionText(std::current_exception()));
    }
    FillPeopleTrees();
}

// As a refill, this also clears the people chosen in the filter.
void TPeopleTags::PersonAdded()
{
    FillPeopleTrees();
}
