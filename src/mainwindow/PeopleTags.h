#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <vector>

class QAction;
class QWidget;
class TBrowseViews;
class TBrowsingState;
class TImageFileInfo;
class TfrmPeopleTagEditor;

namespace vimbrel::controls {
class TVXMultiItems;
}

// The people shared by a selection: the PeopleList indexes tagged on every picture, in the first picture's order,
// and whether some picture has people the others lack.
struct TCommonPeople {
    std::vector<int> People;
    bool Mixed = false;
    bool operator==(const TCommonPeople &) const = default;
};
TCommonPeople CommonPeople(const std::vector<const TImageFileInfo *> &files);

// Tags every person of `people` (PeopleList indexes) that the record lacks, at the end with an empty face
// rectangle; never removes a tag. True when a tag was added (the record's tags are then marked changed).
bool AddMissingPeople(TImageFileInfo &record, const std::vector<int> &people);
// Makes the record's tags name exactly `people`, in that order: a person already tagged keeps the rectangle of
// its first tag, a new one gets an empty rectangle, the others' tags go. False (nothing changed or marked) when
// the tags already named them so.
bool SetPeopleInOrder(TImageFileInfo &record, const std::vector<int> &people);

// The people tagged on the selected pictures of the main window: the chips that show them (miPeopleTags), the
// "Tag people" command with its editor, removing a person from the selection, asking to filter the list by a
// person, and the people trees of the filter and search pages, which it fills from PeopleList. It follows the
// views' selection; the window places the chips and the command's button. Main thread.
class TPeopleTags : public QObject {
    Q_OBJECT
public:
    // The caption and value of the chip that stands for the people not shared by every selected picture.
    static const QString kMixedCaption;
    static constexpr int kMixedValue = -1;

    // state and views outlive this object; window is the editor's parent and the chips' first parent.
    TPeopleTags(TBrowsingState &state, TBrowseViews &views, QWidget *window);
    ~TPeopleTags() override;

    vimbrel::controls::TVXMultiItems *miPeopleTags() const { return m_chips; }
    TfrmPeopleTagEditor &Editor() const { return *m_editor; }
    // "Tag people": enabled while a selected entry is a file.
    QAction *aTagPeople;

    // The command's text in the interface language.
    void ApplyLanguage();

    // The trees of the people filter and of the people search; either may be null. Filled at once.
    void SetPeopleTrees(QTreeWidget *filterTree, QTreeWidget *searchTree);
    QTreeWidget *FilterTree() const { return m_filterTree; }
    // Both trees get one top-level node per PeopleList entry, in list order, none chosen.
    void FillPeopleTrees();
    // Loads PeopleList from the catalogue, then fills the trees; run once when the window is first shown.
    void RefreshPeopleLists();

    // The chips follow the selection: "..." first when the selected pictures differ in people, then the people
    // tagged on all of them. Runs on every selection change of the views.
    void ShowSelectionPeople();
    // The chips for these people (PeopleList indexes): "..." first when mixed, then each person's name with its
    // PEOPLE id as value.
    void ShowPeople(const std::vector<int> &people, bool mixed);

    // Opens the editor on the chips; on OK the chips are taken back and every selected picture is tagged after
    // them (only added to while "..." stays, else set to exactly those people in their order).
    void aTagPeopleExecute();
    // The chip control's events.
    void miPeopleTagsBeforeEdit(QObject *sender, bool &cancelEdit);
    void miPeopleTagsDeleteItem(QObject *sender, const QString &caption, int val);
    void miPeopleTagsItemClick(QObject *sender, const QString &caption, int val);

signals:
    // A person's chip was clicked: the list should show only the pictures of the people chosen in the filter,
    // filtering switched on and the Filters page shown. The person is chosen in the filter tree already.
    void FilterByPersonRequested(int peopleIndex);
    // The chips changed height: the controls below them move.
    void ChipsResized();
    // Tags of the shown records changed (they are marked to be written back).
    void PeopleChanged();
    // Something the user must be told.
    void ErrorOccurred(const QString &message);

private:
    std::vector<TImageFileInfo *> SelectedRecords() const;
    void PersonAdded();

    TBrowsingState &m_state;
    TBrowseViews &m_views;
    vimbrel::controls::TVXMultiItems *m_chips;
    TfrmPeopleTagEditor *m_editor;
    QPointer<QTreeWidget> m_filterTree;
    QPointer<QTreeWidget> m_searchTree;
    int m_chipsHeight = -1;
};
