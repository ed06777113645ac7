#pragma once

#include "controls/aceCommon.h"

#include <QFlags>
#include <QStringList>

class QFont;

namespace vimbrel::controls {

class TacListView;
class TacListGroup;
class TacListItem;

enum TGridLines { glBoth, glHorizontal, glNone, glVertical };
enum TSortMode { smAutomatic, smManual };
enum TDataType { dtString, dtNumber, dtDateTime };
enum TDataPresentation { dpPlainText, dpProgress, dpCheck, dpImageFromList };
enum TRegularBack { rbAll, rbEven, rbOdd, rbNone };
enum TItemWidthMode { iwFixed, iwAutosize, iwClientWidth, iwColumnsWidth };
enum TItemHeightMode { ihFixed, ihImageHeight };
enum TListCheckBoxes { lcCheck, lcRadio, lcNone };
enum TGroupCheckBoxes { gcCheck, gcRadio, gcNone, gcInherit };
enum TViewStyle { vsSmallIcon, vsReport, vsTile };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

enum TOnItemAction : unsigned {
    iaSelectFocused = 1,
    iaInverseFocusedSelection = 2,
    iaDeselectUnfocused = 4,
    iaInverseFocusedCheck = 8,
    iaInverseSelectedCheck = 16,
};
using TOnItemActions = QFlags<TOnItemAction>;

// Filter flags of item counts and bulk operations; an item passes when every flag given holds.
enum TItemFilter : int {
    ifSelected = 0x01,
    ifChecked = 0x02,
    ifVisible = 0x04,
    ifNotFocused = 0x08,
    ifInGroup = 0x10,
    ifGroupVisible = 0x20, // no group, or a visible one
    ifGroupExpanded = 0x40, // no group, or an expanded one
};

// An element of one of the list view's collections.
class TacListElement : public TacCollectionElement {
public:
    explicit TacListElement(TacCollection *collection);
    TacListView *ListView() const { return m_listView; }

protected:
    // Stores the caption's width and returns the caption cut with "..." to width.
    QString GetCutCaptionFor(const QFontMetrics &metrics, int width);

    TacListView *m_listView;
};

// A header bar that folds its items away, with an optional check box for all of them.
class TacListGroup : public TacListElement {
public:
    explicit TacListGroup(TacCollection *collection);

    QString Description() const { return m_description; }
    void SetDescription(const QString &value);
    QString Footer() const { return m_footer; }
    void SetFooter(const QString &value);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool value);
    TGroupCheckBoxes CheckBoxes() const { return m_checkBoxes; }
    void SetCheckBoxes(TGroupCheckBoxes value);
    TCheckBoxState CheckBoxState() const { return m_checkBoxState; }
    bool Checked() const { return m_checkBoxState == cbChecked; }
    // Gives the group's items the state (only the first one on checking a radio group), then recomputes.
    void SetChecked(bool value);
    // The group's kind with gcInherit read from the list view.
    TListCheckBoxes EffectiveCheckKind() const;
    // From the items: checked when all are (or, in a radio group, any is), greyed when some are checked or
    // greyed, else unchecked; a group without items keeps its state.
    void RecomputeCheckState();

    // Has a selected item and is collapsed.
    bool Selected() const;
    // True selects the group: all its items with MultiSelect, else its first item; false deselects its items.
    void SetSelected(bool value);
    TacListItem *SelectedItem() const;
    void SetSelectedItem(TacListItem *item);

    int GetItemsCount(int flags) const;
    int ItemsCount() const;
    TacListItem *ItemAt(int n) const;
    TacListItem *FirstVisibleItem() const;
    TacListItem *LastVisibleItem() const;
    // The visible item of the group n steps after / before item; null when none.
    TacListItem *NextVisibleItem(const TacListItem *item, int n = 1) const;
    TacListItem *PrevVisibleItem(const TacListItem *item, int n = 1) const;
    // Range selections of a Shift-click; without MultiSelect only the given item is selected.
    void SelectFromItemToEnd(TacListItem *item);
    void SelectFromStartToItem(TacListItem *item);
    void SelectBetween(TacListItem *a, TacListItem *b);
    void SelectAllItems();

    // Copies Caption and ImageIndex.
    void Assign(const TacListGroup &other);

    // Relative to the list view's client, after the last layout.
    TRect ExpandButtonRect() const;
    TRect CheckBoxRect;
    TRect FooterRect;

    void Changed() override;
    void Arrange(QPoint &position) override;
    void ArrangeFooter(QPoint &position);
    void OffsetVisibleRect(int) override {}
    void ClickAt(QPoint point) override;
    void DblClick() override {}
    void Paint(QPainter &canvas, bool paintBackground, bool overlay) override;
    void PaintFooter(QPainter &canvas, bool paintBackground);

protected:
    QString ClassName() const override { return QStringLiteral("TacListGroup"); }

private:
    std::vector<TacListItem *> GroupItems() const;
    // Range selection over the group's items from index first to last of them (inclusive).
    void SelectSpan(TacListItem *given, int first, int last);
    // The group's own rectangle relative to the rectangle at its left.
    TRect LocalExpandButtonRect() const;

    QString m_description;
    QString m_footer;
    int m_imageIndex = -1;
    bool m_expanded = true;
    TGroupCheckBoxes m_checkBoxes = gcInherit;
    TCheckBoxState m_checkBoxState = cbUnchecked;
};

// A header of the report view: a column of captions (the first) or of sub-item texts.
class TacListColumn : public TacListElement {
public:
    explicit TacListColumn(TacCollection *collection);

    // The first column (collection index 0) stays visible.
    void SetVisible(bool value) override;
    TAlignment DataAlignment() const { return m_dataAlignment; }
    void SetDataAlignment(TAlignment value);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    int Width() const { return m_width; }
    // Never below 30.
    void SetWidth(int value);
    TSortMode SortMode() const { return m_sortMode; }
    void SetSortMode(TSortMode value) { m_sortMode = value; }
    TSortKind SortKind() const { return m_sortKind; }
    // A kind other than skNone resets the other columns and sorts the items by this column.
    void SetSortKind(TSortKind value);
    TDataType SortData() const { return m_sortData; }
    void SetSortData(TDataType value);
    TDataPresentation DataPresentation() const { return m_dataPresentation; }
    void SetDataPresentation(TDataPresentation value);
    // The widest width its cells need over all items.
    void FitWidth();
    void Assign(const TacListColumn &other);

    void Changed() override;
    void Arrange(QPoint &position) override;
    void OffsetVisibleRect(int dx) override;
    void ClickAt(QPoint point) override;
    void DblClick() override {}
    void Paint(QPainter &canvas, bool paintBackground, bool overlay) override;

    static constexpr int kMinWidth = 30;

protected:
    QString ClassName() const override { return QStringLiteral("TacListColumn"); }

private:
    friend class TacListColumns;
    TAlignment m_dataAlignment = taLeftJustify;
    int m_imageIndex = -1;
    int m_width = 100;
    TSortMode m_sortMode = smAutomatic;
    TSortKind m_sortKind = skNone;
    TDataType m_sortData = dtString;
    TDataPresentation m_dataPresentation = dpPlainText;
};

// A row of the report view or a cell of the flowing views.
class TacListItem : public TacListElement {
public:
    explicit TacListItem(TacCollection *collection);

    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    int StateIndex() const { return m_stateIndex; }
    void SetStateIndex(int value);
    bool Selected() const { return m_selected; }
    // Through OnItemSetSelection; without MultiSelect selecting clears the others first.
    void SetSelected(bool value);
    // Stores the mark without events or repaint.
    void MarkSelected(bool value) { m_selected = value; }
    const QStringList &SubItems() const { return m_subItems; }
    QStringList &SubItems() { return m_subItems; }
    void SetSubItems(const QStringList &value);
    TacListGroup *Group() const { return m_group; }
    int GroupIndex() const { return m_groupIndex; }
    // Links the item to the group of that index; -1 or an index naming no group unlinks it.
    void SetGroupIndex(int value);
    bool ShowProgress() const { return m_showProgress; }
    void SetShowProgress(bool value);
    int ProgressPosition() const { return m_progressPosition; }
    void SetProgressPosition(int value);
    TCheckBoxState CheckBoxState() const { return m_checkBoxState; }
    // Through OnItemSetCheck; checking a radio item unchecks the others of its group (or of no group).
    void SetCheckBoxState(TCheckBoxState value);
    bool Checked() const { return m_checkBoxState == cbChecked; }
    void SetChecked(bool value) { SetCheckBoxState(value ? cbChecked : cbUnchecked); }
    void SetCaption(const QString &value) override;

    // Not visible, or in a group that is hidden or collapsed.
    bool Hidden() const;
    bool PassesFilter(int flags) const;
    TListCheckBoxes EffectiveCheckKind() const;
    // Items of the same group (or of no group) before it in collection order.
    int PositionInGroup() const { return m_positionInGroup; }
    // Width needed by the cell of column index (0 the caption) with its indent and margin.
    int NeededCellWidth(int columnIndex) const;
    // Left indent of the item's check box, image and text.
    int Indent() const;
    void Assign(const TacListItem &other);
    QString GetHintText() const override;

    // In the list view's client coordinates, after the last layout.
    TRect CheckBoxRect;
    TRect ImageRect;
    TRect TextRect;
    int FlowColumn = 0;

    void Changed() override;
    void Arrange(QPoint &position) override;
    void OffsetVisibleRect(int) override {}
    void ClickAt(QPoint point) override;
    void DblClick() override;
    void Paint(QPainter &canvas, bool paintBackground, bool overlay) override;

protected:
    QString ClassName() const override { return QStringLiteral("TacListItem"); }

private:
    friend class TacListView;
    friend class TacListGroup;
    friend class TacListItems;
    friend class TacListGroups;
    void Link(TacListGroup *group) { m_group = group; }
    int ItemWidth() const;
    int ItemHeight() const;
    // Places CheckBoxRect and TextRect for ElementRect.
    void PlaceParts();

    int m_imageIndex = -1;
    int m_stateIndex = -1;
    bool m_selected = false;
    QStringList m_subItems;
    TacListGroup *m_group = nullptr;
    int m_groupIndex = -1;
    bool m_showProgress = false;
    int m_progressPosition = 0;
    TCheckBoxState m_checkBoxState = cbUnchecked;
    int m_positionInGroup = 0;
};

// The list view's groups.
class TacListGroups : public TacCollection {
public:
    explicit TacListGroups(TacListView *view)
        : m_view(view)
    {
    }
    TacListView *ListView() const { return m_view; }
    TacListGroup *Add();
    TacListGroup *GetItem(int index) const { return static_cast<TacListGroup *>(TacCollection::GetItem(index)); }
    void Update() override;

protected:
    void Deleting(TacCollectionElement *element) override;

private:
    TacListView *m_view;
};

// The report view's columns; their display order may differ from their collection order.
class TacListColumns : public TacCollection {
public:
    explicit TacListColumns(TacListView *view)
        : m_view(view)
    {
    }
    TacListView *ListView() const { return m_view; }
    TacListColumn *Add();
    TacListColumn *GetItem(int index) const { return static_cast<TacListColumn *>(TacCollection::GetItem(index)); }
    // Fits every visible column to its content.
    void FitAll();
    // Total width of the visible columns.
    int VisibleWidth() const;
    // The visible columns in display order.
    std::vector<TacListColumn *> VisibleInOrder() const;
    void Update() override;

protected:
    void Deleting(TacCollectionElement *element) override;

private:
    TacListView *m_view;
};

// The list view's items.
class TacListItems : public TacCollection {
public:
    explicit TacListItems(TacListView *view)
        : m_view(view)
    {
    }
    TacListView *ListView() const { return m_view; }
    TacListItem *Add();
    TacListItem *GetItem(int index) const { return static_cast<TacListItem *>(TacCollection::GetItem(index)); }
    // Puts the items in the given order; it must hold each of them once.
    void Reorder(const std::vector<TacListItem *> &order);
    void Update() override;

protected:
    void Deleting(TacCollectionElement *element) override;

private:
    TacListView *m_view;
};

} // namespace vimbrel::controls
