#pragma once

#include "controls/ImageList.h"
#include "controls/SkinGlue.h"
#include "controls/aceListItems.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>
#include <QMenu>
#include <QTimer>

#include <memory>
#include <vector>

class QLineEdit;

namespace vimbrel::controls {

class TacListView;

// Runs the column slides: one step of every animating column and a repaint every 15 ms on the main thread's
// timer; stops when no column animates and starts again when a slide begins. Owned by its list view.
class TacAnimateThread : public QObject {
    Q_OBJECT
public:
    static constexpr int kInterval = 15;
    explicit TacAnimateThread(TacListView *view);
    bool Idle() const { return !m_timer.isActive(); }
    void Resume();
    // One round: steps every animating column and repaints, or stops the timer when none animates.
    void Execute();

private:
    TacListView *m_view;
    QTimer m_timer;
};

// A skinned list with report (column headers), small-icon and tile views, collapsible groups with check boxes,
// item check boxes or radio buttons, cells showing text, progress, a check or an image, hot tracking, single or
// multiple selection, sorting, column resizing and dragging, a rubber band and in-place renaming. Lays out and
// paints everything itself on every pass; element rectangles of the last pass serve the hit tests. Main thread.
class TacListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TacListView(QWidget *parent = nullptr);
    ~TacListView() override;

    TacListGroups &Groups() { return *m_groups; }
    TacListColumns &Columns() { return *m_columns; }
    TacListItems &Items() { return *m_items; }
    const TacListGroups &Groups() const { return *m_groups; }
    const TacListColumns &Columns() const { return *m_columns; }
    const TacListItems &Items() const { return *m_items; }

    bool ShowGroupItemsCount() const { return m_showGroupItemsCount; }
    void SetShowGroupItemsCount(bool value);
    bool ShowColumnHeaders() const { return m_showColumnHeaders; }
    void SetShowColumnHeaders(bool value);
    bool ShowGroups() const { return m_showGroups; }
    void SetShowGroups(bool value);
    bool ShowGroupButtons() const { return m_showGroupButtons; }
    void SetShowGroupButtons(bool value);

    // Image lists are not owned; a destroyed list is forgotten.
    TImageList *StateImages() const { return m_stateImages; }
    void SetStateImages(TImageList *value);
    TImageList *SmallImages() const { return m_smallImages; }
    void SetSmallImages(TImageList *value);
    TImageList *LargeImages() const { return m_largeImages; }
    void SetLargeImages(TImageList *value);
    TImageList *GroupImages() const { return m_groupImages; }
    void SetGroupImages(TImageList *value);

    int GroupHeight() const { return m_groupHeight; }
    void SetGroupHeight(int value);
    int ColumnHeight() const { return m_columnHeight; }
    void SetColumnHeight(int value);
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int value);
    int ItemWidth() const { return m_itemWidth; }
    void SetItemWidth(int value);
    TItemHeightMode ListItemHeight() const { return m_listItemHeight; }
    void SetListItemHeight(TItemHeightMode value);
    TItemWidthMode ListItemWidth() const { return m_listItemWidth; }
    void SetListItemWidth(TItemWidthMode value);
    TItemWidthMode ReportItemWidth() const { return m_reportItemWidth; }
    void SetReportItemWidth(TItemWidthMode value);

    QColor HotItemColor() const { return m_hotItemColor; }
    void SetHotItemColor(const QColor &value);
    QColor SelectItemColor() const { return m_selectItemColor; }
    void SetSelectItemColor(const QColor &value);
    QColor RegularItemColor() const { return m_regularItemColor; }
    void SetRegularItemColor(const QColor &value);
    QColor ProgressItemColor() const { return m_progressItemColor; }
    void SetProgressItemColor(const QColor &value);
    QColor GridColor() const { return m_gridColor; }
    void SetGridColor(const QColor &value);
    QColor SelectionFrameColor() const { return m_selectionFrameColor; }
    void SetSelectionFrameColor(const QColor &value);

    QString GroupSkin() const { return m_groupSkin; }
    void SetGroupSkin(const QString &value);
    QString ColumnSkin() const { return m_columnSkin; }
    void SetColumnSkin(const QString &value);
    QString ItemSkin() const { return m_itemSkin; }
    void SetItemSkin(const QString &value);
    QFont GroupFont() const { return m_groupFont; }
    void SetGroupFont(const QFont &value) { m_groupFont = value; }
    QFont ColumnFont() const { return m_columnFont; }
    void SetColumnFont(const QFont &value) { m_columnFont = value; }
    QFont ItemFont() const { return m_itemFont; }
    void SetItemFont(const QFont &value) { m_itemFont = value; }

    // Menus are not owned; their fixed entries are added when assigned and before each showing.
    QMenu *ColumnMenu() const { return m_columnMenu; }
    void SetColumnMenu(QMenu *value);
    QMenu *GroupMenu() const { return m_groupMenu; }
    void SetGroupMenu(QMenu *value);
    // The menu of a right click on anything but a column or group that has its own menu.
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *value) { m_popupMenu = value; }

    TOnItemActions OnSpaceKeyActions() const { return m_spaceKeyActions; }
    void SetOnSpaceKeyActions(TOnItemActions value) { m_spaceKeyActions = value; }
    TOnItemActions OnItemClickActions() const { return m_itemClickActions; }
    void SetOnItemClickActions(TOnItemActions value) { m_itemClickActions = value; }
    TOnItemActions OnItemDblClickActions() const { return m_itemDblClickActions; }
    void SetOnItemDblClickActions(TOnItemActions value) { m_itemDblClickActions = value; }

    bool AllowSelection() const { return m_allowSelection; }
    void SetAllowSelection(bool value);
    bool AllowDeleting() const { return m_allowDeleting; }
    void SetAllowDeleting(bool value) { m_allowDeleting = value; }
    bool AllowRename() const { return m_allowRename; }
    void SetAllowRename(bool value) { m_allowRename = value; }
    TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TViewStyle value);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool value);
    TGridLines GridLines() const { return m_gridLines; }
    void SetGridLines(TGridLines value);
    TRegularBack RegularBack() const { return m_regularBack; }
    void SetRegularBack(TRegularBack value);
    TListCheckBoxes CheckBoxes() const { return m_checkBoxes; }
    void SetCheckBoxes(TListCheckBoxes value);
    QString CaptionOnEmpty() const { return m_captionOnEmpty; }
    void SetCaptionOnEmpty(const QString &value);

    QColor Color() const { return m_glue->Color(); }
    void SetColor(const QColor &value) { m_glue->SetColor(value); }
    SkinGlue &Glue() { return *m_glue; }

    // Painting waits until the outermost EndUpdate; EndUpdate(true) then repaints.
    void BeginUpdate();
    void EndUpdate(bool repaint = true);
    bool Updating() const { return m_updateCount > 0; }
    // Lays everything out again and schedules a paint (nothing while updating).
    void Repaint();
    // The layout pass; with measureOnly nothing is drawn.
    void UpdateView(bool measureOnly);

    void GroupsChanged();
    void ColumnsChanged();
    void ItemsChanged();

    void DeselectAll();
    // Clears every item's selection mark without events or repaint.
    void ClearSelectionMarks();
    void SetItemsSelected(bool value, int flags = 0);
    void SetItemsCheckState(TCheckBoxState state, int flags = 0);
    void ToggleItemsChecked(int flags = 0);
    // Makes item the only selected one (with no item: clears the selection).
    void SelectSingleItem(TacListItem *item);
    // Applies actions to item (the focused element for the focus flags).
    void ApplyItemActions(TacListItem *item, TOnItemActions actions);
    TacListItem *FirstSelectedItem() const;
    TacListItem *FirstCheckedItem() const;
    TacCollectionElement *FocusedElement() const { return m_focused; }
    void SetFocusedElement(TacCollectionElement *element);
    TacListItem *FocusedItem() const;
    TacListGroup *FocusedGroup() const;
    TacCollectionElement *HotElement() const { return m_hot; }
    void SetHotElement(TacCollectionElement *element);
    TacCollectionElement *PressedElement() const { return m_pressed; }
    TacCollectionElement *ContextElement() const { return m_context; }
    TacCollectionElement *DraggedElement() const { return m_dragged; }
    TacListColumn *ResizedColumn() const { return m_resizedColumn; }

    // The client area below the column headers.
    TRect ItemsArea() const;
    // The column header, group or item at a client point (columns first, then groups, then items); null when none.
    TacCollectionElement *ElementAt(QPoint point) const;
    void ScrollIntoView(TacCollectionElement *element);
    void SortItems(TSortKind kind, int columnIndex, TDataType dataType);
    // -1, 0 or 1 by the text of column columnIndex (0 the caption).
    static int CompareItems(const TacListItem *a, const TacListItem *b, TDataType dataType, int columnIndex);
    void UpdateFlowColumns();
    const std::vector<int> &FlowColumnWidths() const { return m_flowColumns; }
    // Scales the heights, the fonts and the column widths by numerator / denominator.
    void ChangeScale(int numerator, int denominator);

    int VertPosition() const { return m_vertPos; }
    int VertMaximum() const { return m_vertMax; }
    int HorzPosition() const { return m_horzPos; }
    int HorzMaximum() const { return m_horzMax; }
    int ClientWidth() const;
    int ClientHeight() const;

    void StartEditing(TacCollectionElement *element);
    void EndEditing(bool keepText);
    TacCollectionElement *EditedElement() const { return m_edited; }
    // The in-place editor; null before the first edit.
    QLineEdit *InplaceEditor() const { return m_editor; }
    // Shift-click: selects from the anchor (the previously focused item) to the clicked item.
    void SelectRange(TacListItem *anchor, TacListItem *clicked);
    void BuildColumnMenu();
    void BuildGroupMenu(TacListGroup *group);
    bool SelectionFrameActive() const { return m_frameActive; }
    // The selection frame from the press point to the mouse, both corners included.
    QRect FrameRect() const;
    // The keys held at the last left-button press.
    Qt::KeyboardModifiers PressModifiers() const { return m_pressModifiers; }

    // Painting helpers the elements share.
    const skin::SkinManager *SkinManager() const;
    // The index of a skin section by name; -1 without a skin.
    int SectionIndex(const QString &name) const;
    // The control's background under rect (client coordinates), as painted before the elements.
    QImage BackgroundUnder(const TRect &rect) const;
    QColor FontColor() const;
    // Height of an item by ListItemHeight.
    int ItemRowHeight() const;
    // The image list of the current view style (large in the tile view, else small).
    TImageList *ViewImages() const;
    // Grid lines of an element's bitmap (vertical) and of the picture along its bottom (horizontal).
    void PaintGridLines(QImage &bitmap, QPainter &canvas, const TRect &rect) const;
    // Blends the selection frame over the picture.
    void PaintSelectionFrame(QImage &picture) const;
    // The item font to paint item with, after OnItemPaint; plain is set when a handler was asked.
    bool DoItemPaint(
        TacListItem *item, QFont &font, QString &itemSkin, QString &progressSkin, QString &focusedSkin) const;
    bool HasGroupCountHandler() const;
    bool HasImagePaintHandler() const;
    TacAnimateThread &Animator() { return *m_animator; }

signals:
    void OnGetGroupCount(vimbrel::controls::TacListGroup *Sender, QString &CountString);
    void OnItemPaint(vimbrel::controls::TacListItem *Sender, QFont &Font, QString &ItemSkin, QString &ProgressSkin,
        QString &FocusedSkin);
    void OnItemSetCheck(vimbrel::controls::TacListItem *Sender, vimbrel::controls::TCheckBoxState &CheckBoxState);
    void OnItemSetSelection(vimbrel::controls::TacListItem *Sender, bool &Selected);
    void OnImagePaint(vimbrel::controls::TacListElement *Sender, bool &UseDefaultImage, QImage &Image);
    // Before an item goes through the Delete key.
    void OnDeletion(vimbrel::controls::TacListItem *Item);
    void OnClick(QObject *Sender);
    void OnDblClick(QObject *Sender);

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TacAnimateThread;
    friend class TacListItems;
    friend class TacListGroups;
    friend class TacListColumns;
    void Forget(TacCollectionElement *element);
    void SetImageList(QPointer<TImageList> &slot, TImageList *value);
    void ApplyScrollBars(int amountAbove, int amountBelow);
    void SetVertPosition(int value);
    void SetHorzPosition(int value);
    void LeftPress(QPoint point, Qt::KeyboardModifiers modifiers);
    void PressOnColumns(QPoint point, TacCollectionElement *element);
    void DragColumn(QPoint point);
    void UpdateSelectionFrame(QPoint point);
    // The column whose left edge (or the empty header area's) is within reach of point; null when none.
    TacListColumn *ResizeTargetAt(QPoint point) const;
    TacCollectionElement *ArrowTarget(int key) const;
    void DeleteSelectedItems();
    void PlaceEditor();
    // The hint, wrapped at the client's width when a line is wider.
    QString HintWithinClient(const QString &text) const;
    void ColumnMenuTriggered(QAction *action);
    void GroupMenuTriggered(QAction *action);

    SkinGlue *m_glue;
    std::unique_ptr<TacListGroups> m_groups;
    std::unique_ptr<TacListColumns> m_columns;
    std::unique_ptr<TacListItems> m_items;

    bool m_showGroupItemsCount = true;
    bool m_showColumnHeaders = true;
    bool m_showGroups = true;
    bool m_showGroupButtons = true;
    QPointer<TImageList> m_stateImages;
    QPointer<TImageList> m_smallImages;
    QPointer<TImageList> m_largeImages;
    QPointer<TImageList> m_groupImages;
    int m_groupHeight = 20;
    int m_columnHeight = 20;
    int m_itemHeight = 20;
    int m_itemWidth = 150;
    TItemHeightMode m_listItemHeight = ihImageHeight;
    TItemWidthMode m_listItemWidth = iwFixed;
    TItemWidthMode m_reportItemWidth = iwColumnsWidth;
    QColor m_hotItemColor;
    QColor m_selectItemColor;
    QColor m_regularItemColor;
    QColor m_progressItemColor;
    QColor m_gridColor;
    QColor m_selectionFrameColor;
    QString m_groupSkin = QStringLiteral("MENUITEM");
    QString m_columnSkin = QStringLiteral("COLHEADER");
    QString m_itemSkin = QStringLiteral("MENUITEM");
    QFont m_groupFont;
    QFont m_columnFont;
    QFont m_itemFont;
    QPointer<QMenu> m_columnMenu;
    QPointer<QMenu> m_groupMenu;
    QPointer<QMenu> m_popupMenu;
    TOnItemActions m_spaceKeyActions = iaInverseSelectedCheck;
    TOnItemActions m_itemClickActions = TOnItemActions(iaSelectFocused) | iaDeselectUnfocused;
    TOnItemActions m_itemDblClickActions;
    bool m_allowSelection = true;
    bool m_allowDeleting = false;
    bool m_allowRename = false;
    TViewStyle m_viewStyle = vsReport;
    bool m_multiSelect = false;
    TGridLines m_gridLines = glNone;
    TRegularBack m_regularBack = rbEven;
    TListCheckBoxes m_checkBoxes = lcNone;
    QString m_captionOnEmpty = QStringLiteral("List is empty now");

    // Every reference below is cleared when its element leaves its collection.
    TacCollectionElement *m_hot = nullptr;
    TacCollectionElement *m_pressed = nullptr;
    TacCollectionElement *m_dragged = nullptr;
    TacListColumn *m_resizedColumn = nullptr;
    int m_resizeStartWidth = -1;
    TacCollectionElement *m_focused = nullptr;
    TacCollectionElement *m_context = nullptr;
    TacCollectionElement *m_edited = nullptr;
    QLineEdit *m_editor = nullptr;

    int m_vertPos = 0;
    int m_vertMax = 0;
    int m_horzPos = 0;
    int m_horzMax = 0;
    std::vector<int> m_flowColumns;
    QPoint m_frameStart;
    QPoint m_frameEnd;
    bool m_frameActive = false;
    QPoint m_pressPoint;
    bool m_moved = false;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_dblClicked = false;
    int m_updateCount = 0;
    TRect m_emptyHeaderArea;
    bool m_arranging = false;
    bool m_destroying = false;
    bool m_ending = false;
    std::unique_ptr<TacAnimateThread> m_animator;
    double m_scaleFactor = 1.0;
    QImage m_background;
    QImage m_frame;
};

} // namespace vimbrel::controls
