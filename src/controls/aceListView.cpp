/*
 * Implements the list view control: property setters, bulk selection and check operations, the
 * layout and paint pass, scrolling, sorting, flow-column sizing and scaling. Most setters store a
 * value and call GroupsChanged, ColumnsChanged, ItemsChanged or Repaint; Repaint re-measures the
 * layout through UpdateView(true) and schedules a paint event. paintEvent runs UpdateView twice,
 * first to measure and then to paint into an offscreen image kept in m_frame, which it copies to
 * the viewport. BeginUpdate and EndUpdate keep a nesting counter that suppresses Repaint, so bulk
 * operations repaint only once. A timer-driven animator steps column animations and repaints while
 * any are running.
 */
#include "controls/aceListView.h"

#include "platform/skin/Blend.h"
#include "platform/skin/Colors.h"

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vimbrel::controls {

namespace {

// Pixels left between neighbouring cells of the flowing views; added after each flow column's
// width in arrangeItems.
constexpr int kFlowGap = 3;
// Distance below the header strip of the caption drawn when the list has no groups and no items.
constexpr int kEmptyCaptionTop = 5;
// Opacity percent given to blendLayer for the translucent fill of the selection frame.
constexpr int kFramePercent = 25;
// Image sizes assumed by ItemRowHeight when no image list is set: the small size for the
// small-icon and report views, the large size for tiles.
constexpr int kDefaultSmallImage = 16;
constexpr int kDefaultLargeImage = 48;

// Scales value by numerator/denominator and rounds to the nearest integer, e.g. mulDiv(100, 96,
// 72) = 133.33 → 133; a zero denominator returns value unchanged instead of dividing.
int mulDiv(int value, int numerator, int denominator)
{
    return denominator == 0 ? value : int(std::nearbyint(double(value) * numerator / denominator));
}

// Parses text as an ISO date-time, then as a short date-time of the system locale, then as a short
// date at the start of its day; returns false and leaves value invalid when none of them parses.
bool readDateTime(const QString &text, QDateTime &value)
{
    const QString trimmed = text.trimmed();
    value = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!value.isValid()) {
        value = QLocale::system().toDateTime(trimmed, QLocale::ShortFormat);
    }
    if (!value.isValid()) {
        const QDate date = QLocale::system().toDate(trimmed, QLocale::ShortFormat);
        value = date.isValid() ? QDateTime(date.startOfDay()) : QDateTime();
    }
    return value.isValid();
}

// Three-way comparison built only on operator<, giving -1, 1 or 0 for equal values.
template <typename T> int compareValues(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// TacAnimateThread

TacAnimateThread::TacAnimateThread(TacListView *view)
    : m_view(view)
{
    // The interval sets how often Execute advances the column animations.
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, &TacAnimateThread::Execute);
}

// Starts the timer only when it is stopped, so a running cycle keeps its phase.
void TacAnimateThread::Resume()
{
    if (!m_timer.isActive()) {
        m_timer.start();
    }
}

// Advances each animating column by one frame and repaints at once; when no column is animating
// the timer stops, so it runs only while some animation is in progress.
void TacAnimateThread::Execute()
{
    bool animating = false;
    TacListColumns &columns = m_view->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TacListColumn *column = columns.GetItem(i);
        if (column->Animating) {
            column->AnimationStepFrame();
            animating = true;
        }
    }
    if (animating) {
        m_view->viewport()->repaint();
    } else {
        m_timer.stop();
    }
}

// TacListView

TacListView::TacListView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_glue(new SkinGlue(this))
    , m_groups(std::make_unique<TacListGroups>(this))
    , m_columns(std::make_unique<TacListColumns>(this))
    , m_items(std::make_unique<TacListItems>(this))
    , m_hotItemColor(skin::fromBgr(0xF8EBE4))
    , m_selectItemColor(skin::fromBgr(0xEFD3C6))
    , m_regularItemColor(skin::fromBgr(skin::clWindow))
    , m_progressItemColor(skin::fromBgr(0x008000))
    , m_gridColor(skin::fromBgr(skin::cl3DLight))
    , m_selectionFrameColor(skin::fromBgr(skin::clHighlight))
    , m_groupFont(font())
    , m_columnFont(font())
    , m_itemFont(font())
    , m_animator(std::make_unique<TacAnimateThread>(this))
{
    resize(250, 100);
    // Both bars start hidden; ApplyScrollBars switches their policy on when the content overflows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves without a pressed button, which the hot-element highlight
    // needs.
    viewport()->setMouseTracking(true);
    // paintEvent covers every pixel, either from m_frame or with the control colour, so Qt need
    // not clear the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A scroll-bar command first ends the in-place editing, keeping the text.
    for (QScrollBar *bar : { verticalScrollBar(), horizontalScrollBar() }) {
        connect(bar, &QScrollBar::actionTriggered, this, [this] { EndEditing(true); });
    }
    m_columns->SetAllowItemsReorder(false);
}

TacListView::~TacListView()
{
    // Set first so Repaint, GroupsChanged, UpdateView and paintEvent return early while the
    // collections are torn down.
    m_destroying = true;
    if (m_editor) {
        m_editor->removeEventFilter(this);
    }
    // The animator goes before the columns whose frames it steps.
    m_animator.reset();
    // Clears the raw references to elements so none of them points into freed collections.
    m_hot = m_pressed = m_dragged = m_focused = m_context = m_edited = nullptr;
    m_resizedColumn = nullptr;
    // Items go before the groups they point at.
    m_items.reset();
    m_columns.reset();
    m_groups.reset();
}

// Properties

void TacListView::SetShowGroupItemsCount(bool value)
{
    // Like the other setters, compares first so setting an equal value triggers no relayout;
    // GroupsChanged re-links items to groups before repainting.
    if (value != m_showGroupItemsCount) {
        m_showGroupItemsCount = value;
        GroupsChanged();
    }
}

void TacListView::SetShowColumnHeaders(bool value)
{
    if (value != m_showColumnHeaders) {
        m_showColumnHeaders = value;
        ColumnsChanged();
    }
}

void TacListView::SetShowGroups(bool value)
{
    if (value != m_showGroups) {
        m_showGroups = value;
        GroupsChanged();
    }
}

void TacListView::SetShowGroupButtons(bool value)
{
    if (value != m_showGroupButtons) {
        m_showGroupButtons = value;
        GroupsChanged();
    }
}

// Shared by the four image-list setters: slot is a QPointer, so it reads null once the list is
// destroyed.
void TacListView::SetImageList(QPointer<TImageList> &slot, TImageList *value)
{
    if (slot == value) {
        return;
    }
    if (slot) {
        // Detaches the previous list's signals so its changes no longer repaint this view.
        disconnect(slot, nullptr, this, nullptr);
    }
    slot = value;
    if (value) {
        connect(value, &TImageList::changed, this, &TacListView::Repaint);
        // Queued, so the repaint runs after the list's destruction has finished rather than inside
        // it.
        connect(value, &QObject::destroyed, this, &TacListView::Repaint, Qt::QueuedConnection);
    }
    Repaint();
}

void TacListView::SetStateImages(TImageList *value)
{
    SetImageList(m_stateImages, value);
}

void TacListView::SetSmallImages(TImageList *value)
{
    SetImageList(m_smallImages, value);
    // The small images serve every style but tiles, so the flow column widths are recomputed.
    UpdateFlowColumns();
}

void TacListView::SetLargeImages(TImageList *value)
{
    SetImageList(m_largeImages, value);
}

void TacListView::SetGroupImages(TImageList *value)
{
    SetImageList(m_groupImages, value);
}

void TacListView::SetGroupHeight(int value)
{
    if (value != m_groupHeight) {
        // Heights never go negative; the item height is at least 1 because the grid fill divides
        // by the row height.
        m_groupHeight = std::max(0, value);
        GroupsChanged();
    }
}

void TacListView::SetColumnHeight(int value)
{
    if (value != m_columnHeight) {
        m_columnHeight = std::max(0, value);
        ColumnsChanged();
    }
}

void TacListView::SetItemHeight(int value)
{
    if (value != m_itemHeight) {
        m_itemHeight = std::max(1, value);
        ItemsChanged();
    }
}

void TacListView::SetItemWidth(int value)
{
    if (value != m_itemWidth) {
        m_itemWidth = std::max(1, value);
        // The cell width feeds the flow column widths, so they are recomputed before the relayout.
        UpdateFlowColumns();
        ItemsChanged();
    }
}

void TacListView::SetListItemHeight(TItemHeightMode value)
{
    if (value != m_listItemHeight) {
        m_listItemHeight = value;
        ItemsChanged();
    }
}

void TacListView::SetListItemWidth(TItemWidthMode value)
{
    if (value != m_listItemWidth) {
        m_listItemWidth = value;
        UpdateFlowColumns();
        ItemsChanged();
    }
}

void TacListView::SetReportItemWidth(TItemWidthMode value)
{
    if (value != m_reportItemWidth) {
        m_reportItemWidth = value;
        // Only repaints: the report item width leaves the flow columns unchanged.
        Repaint();
    }
}

void TacListView::SetHotItemColor(const QColor &value)
{
    m_hotItemColor = value;
    Repaint();
}

void TacListView::SetSelectItemColor(const QColor &value)
{
    m_selectItemColor = value;
    Repaint();
}

void TacListView::SetRegularItemColor(const QColor &value)
{
    m_regularItemColor = value;
    Repaint();
}

void TacListView::SetProgressItemColor(const QColor &value)
{
    m_progressItemColor = value;
    Repaint();
}

void TacListView::SetGridColor(const QColor &value)
{
    m_gridColor = value;
    Repaint();
}

void TacListView::SetSelectionFrameColor(const QColor &value)
{
    m_selectionFrameColor = value;
    Repaint();
}

void TacListView::SetGroupSkin(const QString &value)
{
    m_groupSkin = value;
    GroupsChanged();
}

void TacListView::SetColumnSkin(const QString &value)
{
    m_columnSkin = value;
    ColumnsChanged();
}

void TacListView::SetItemSkin(const QString &value)
{
    m_itemSkin = value;
    ItemsChanged();
}

void TacListView::SetColumnMenu(QMenu *value)
{
    if (m_columnMenu == value) {
        return;
    }
    // Detaches the old menu so its commands no longer reach this view.
    if (m_columnMenu) {
        disconnect(m_columnMenu, nullptr, this, nullptr);
    }
    m_columnMenu = value;
    if (value) {
        // The menu follows the view's layout direction, then is filled by BuildColumnMenu.
        value->setLayoutDirection(layoutDirection());
        connect(value, &QMenu::triggered, this, &TacListView::ColumnMenuTriggered);
        BuildColumnMenu();
    }
}

void TacListView::SetGroupMenu(QMenu *value)
{
    if (m_groupMenu == value) {
        return;
    }
    if (m_groupMenu) {
        disconnect(m_groupMenu, nullptr, this, nullptr);
    }
    m_groupMenu = value;
    if (value) {
        value->setLayoutDirection(layoutDirection());
        connect(value, &QMenu::triggered, this, &TacListView::GroupMenuTriggered);
        // Builds the group menu with no group given.
        BuildGroupMenu(nullptr);
    }
}

void TacListView::SetAllowSelection(bool value)
{
    if (value != m_allowSelection) {
        m_allowSelection = value;
        // Turning selection off also clears every selection mark.
        if (!value) {
            DeselectAll();
        }
    }
}

void TacListView::SetViewStyle(TViewStyle value)
{
    if (value != m_viewStyle) {
        m_viewStyle = value;
        // UpdateFlowColumns returns early for the report style, so only the flowing styles get new
        // column widths.
        UpdateFlowColumns();
        UpdateView(true);
        Repaint();
    }
}

void TacListView::SetMultiSelect(bool value)
{
    if (value == m_multiSelect) {
        return;
    }
    m_multiSelect = value;
    // Going to single selection keeps only the first selected item in collection order, e.g. with
    // items 2 and 5 selected only item 2 stays; marks are set directly, without selection events.
    if (!value) {
        if (TacListItem *first = FirstSelectedItem()) {
            ClearSelectionMarks();
            first->MarkSelected(true);
        }
    }
    Repaint();
}

void TacListView::SetGridLines(TGridLines value)
{
    if (value != m_gridLines) {
        m_gridLines = value;
        Repaint();
    }
}

void TacListView::SetRegularBack(TRegularBack value)
{
    if (value != m_regularBack) {
        m_regularBack = value;
        Repaint();
    }
}

void TacListView::SetCheckBoxes(TListCheckBoxes value)
{
    if (value == m_checkBoxes) {
        return;
    }
    m_checkBoxes = value;
    if (value == lcRadio) {
        // Radio buttons answer per group: the first checked item of each group (and of the items without one)
        // stays checked.
        std::unordered_map<const TacListGroup *, bool> kept;
        for (int i = 0; i < m_items->Count(); ++i) {
            TacListItem *item = m_items->GetItem(i);
            // The map key is the group pointer, with nullptr for the items without a group; e.g.
            // with items 1 and 3 of one group checked, item 3 is unchecked.
            if (item->m_checkBoxState == cbChecked && !kept[item->Group()]) {
                kept[item->Group()] = true;
            } else {
                // Written straight to the field, so no OnItemSetCheck is emitted for these
                // changes.
                item->m_checkBoxState = cbUnchecked;
            }
        }
    }
    // Every group re-derives its state, since in a radio group one checked item already counts as
    // checked.
    for (int i = 0; i < m_groups->Count(); ++i) {
        m_groups->GetItem(i)->RecomputeCheckState();
    }
    Repaint();
}

void TacListView::SetCaptionOnEmpty(const QString &value)
{
    m_captionOnEmpty = value;
    Repaint();
}

// Updates and notifications

void TacListView::BeginUpdate()
{
    // Calls nest; only the outermost EndUpdate may repaint.
    ++m_updateCount;
}

void TacListView::EndUpdate(bool repaint)
{
    // An unmatched EndUpdate is ignored, so the counter never goes below zero.
    if (m_updateCount == 0) {
        return;
    }
    --m_updateCount;
    if (m_updateCount == 0 && repaint) {
        Repaint();
    }
}

void TacListView::Repaint()
{
    // Inside an update block or during teardown nothing happens; otherwise the layout is measured
    // at once, so rectangles and scroll ranges are current, and the actual painting waits for the
    // paint event.
    if (m_updateCount > 0 || m_destroying) {
        return;
    }
    UpdateView(true);
    viewport()->update();
}

void TacListView::GroupsChanged()
{
    // m_items is null once the destructor has released the items.
    if (m_destroying || !m_items) {
        return;
    }
    for (int i = 0; i < m_items->Count(); ++i) {
        TacListItem *item = m_items->GetItem(i);
        // A linked item takes its group's current index, which changes when groups move (e.g. its
        // group moved from 2 to 0 makes its index 0); an item with only an index is linked when
        // the index names a group.
        if (item->m_group) {
            item->m_groupIndex = item->m_group->Index();
        } else if (item->m_groupIndex >= 0 && item->m_groupIndex < m_groups->Count()) {
            item->m_group = m_groups->GetItem(item->m_groupIndex);
        }
    }
    Repaint();
}

void TacListView::ColumnsChanged()
{
    Repaint();
}

void TacListView::ItemsChanged()
{
    Repaint();
}

void TacListView::Forget(TacCollectionElement *element)
{
    // Editing of the element ends first, with false where the scroll-bar commands pass true.
    if (m_edited == element) {
        EndEditing(false);
    }
    // Every view reference to the element is cleared so none dangles after it is deleted.
    for (TacCollectionElement **reference : { &m_hot, &m_pressed, &m_dragged, &m_focused, &m_context, &m_edited }) {
        if (*reference == element) {
            *reference = nullptr;
        }
    }
    if (m_resizedColumn == element) {
        m_resizedColumn = nullptr;
        // -1 marks that no column resize is in progress.
        m_resizeStartWidth = -1;
    }
}

// Bulk operations

void TacListView::ClearSelectionMarks()
{
    // Only changes marks: no selection events and no repaint; callers repaint themselves.
    for (int i = 0; i < m_items->Count(); ++i) {
        m_items->GetItem(i)->MarkSelected(false);
    }
}

void TacListView::DeselectAll()
{
    ClearSelectionMarks();
    Repaint();
}

void TacListView::SetItemsSelected(bool value, int flags)
{
    // The update block folds each item's repaint into one at the end; only items passing every
    // given filter flag change.
    BeginUpdate();
    for (int i = 0; i < m_items->Count(); ++i) {
        if (m_items->GetItem(i)->PassesFilter(flags)) {
            m_items->GetItem(i)->SetSelected(value);
        }
    }
    EndUpdate(true);
}

void TacListView::SetItemsCheckState(TCheckBoxState state, int flags)
{
    BeginUpdate();
    for (int i = 0; i < m_items->Count(); ++i) {
        if (m_items->GetItem(i)->PassesFilter(flags)) {
            m_items->GetItem(i)->SetCheckBoxState(state);
        }
    }
    EndUpdate(true);
}

void TacListView::ToggleItemsChecked(int flags)
{
    BeginUpdate();
    for (int i = 0; i < m_items->Count(); ++i) {
        TacListItem *item = m_items->GetItem(i);
        if (item->PassesFilter(flags)) {
            // Each item is flipped by its own state, through SetChecked and so through
            // OnItemSetCheck.
            item->SetChecked(!item->Checked());
        }
    }
    EndUpdate(true);
}

void TacListView::SelectSingleItem(TacListItem *item)
{
    // Nothing changes when the item is already the first selected one.
    if (item && item == FirstSelectedItem()) {
        return;
    }
    // Null or single selection clears all marks; with MultiSelect the item joins the current
    // selection.
    if (!item || !m_multiSelect) {
        ClearSelectionMarks();
    }
    if (item) {
        item->MarkSelected(true);
    }
    Repaint();
}

void TacListView::ApplyItemActions(TacListItem *item, TOnItemActions actions)
{
    if (!item) {
        return;
    }
    // The actions run in this fixed order inside one update block, so each step sees the results
    // of the ones before and only one repaint happens.
    BeginUpdate();
    if (actions & iaSelectFocused) {
        item->SetSelected(true);
    }
    if (actions & iaInverseFocusedSelection) {
        item->SetSelected(!item->Selected());
    }
    if (actions & iaDeselectUnfocused) {
        // Deselects every item that is not the focused element, through each item's SetSelected.
        SetItemsSelected(false, ifNotFocused);
    }
    if (actions & iaInverseFocusedCheck) {
        item->SetChecked(!item->Checked());
    }
    // Runs after the selection steps, so it flips the checks of the selection they produced.
    if (actions & iaInverseSelectedCheck) {
        for (int i = 0; i < m_items->Count(); ++i) {
            TacListItem *each = m_items->GetItem(i);
            if (each->Selected()) {
                each->SetChecked(!each->Checked());
            }
        }
    }
    EndUpdate(true);
}

// First in collection order; null when nothing is selected.
TacListItem *TacListView::FirstSelectedItem() const
{
    for (int i = 0; i < m_items->Count(); ++i) {
        if (m_items->GetItem(i)->Selected()) {
            return m_items->GetItem(i);
        }
    }
    return nullptr;
}

TacListItem *TacListView::FirstCheckedItem() const
{
    for (int i = 0; i < m_items->Count(); ++i) {
        if (m_items->GetItem(i)->Checked()) {
            return m_items->GetItem(i);
        }
    }
    return nullptr;
}

void TacListView::SetFocusedElement(TacCollectionElement *element)
{
    if (element != m_focused) {
        m_focused = element;
        Repaint();
    }
}

TacListItem *TacListView::FocusedItem() const
{
    // Null when the focused element is a group or a column rather than an item.
    return dynamic_cast<TacListItem *>(m_focused);
}

TacListGroup *TacListView::FocusedGroup() const
{
    return dynamic_cast<TacListGroup *>(m_focused);
}

void TacListView::SetHotElement(TacCollectionElement *element)
{
    if (element == m_hot) {
        return;
    }
    // Only the viewport is refreshed; the hot element changes highlights, not the layout.
    m_hot = element;
    if (element && element->ShowHint) {
        // A new hot element that shows hints hides the tooltip still showing.
        QToolTip::hideText();
    }
    viewport()->update();
}

// Layout

int TacListView::ClientWidth() const
{
    return viewport()->width();
}

int TacListView::ClientHeight() const
{
    return viewport()->height();
}

TRect TacListView::ItemsArea() const
{
    // The client minus the header strip when column headers are shown.
    return { 0, m_showColumnHeaders ? m_columnHeight : 0, ClientWidth(), ClientHeight() };
}

TImageList *TacListView::ViewImages() const
{
    // Large images serve only the tile view.
    return m_viewStyle == vsTile ? m_largeImages.data() : m_smallImages.data();
}

// Fixed mode gives the set height; otherwise image height plus 4, plus a tenth of that, e.g. no
// list in the small-icon view: 16 + 4 = 20, + 2 = 22; in tile view: 48 + 4 = 52, + 5 = 57.
int TacListView::ItemRowHeight() const
{
    if (m_listItemHeight == ihFixed) {
        return m_itemHeight;
    }
    const TImageList *images = ViewImages();
    const int image = images ? images->Height() : (m_viewStyle == vsTile ? kDefaultLargeImage : kDefaultSmallImage);
    const int h = image + 4;
    return h + h / 10;
}

// With measureOnly only rectangles, positions and scroll ranges are computed; otherwise the same
// pass also paints everything into an image stored in m_frame. m_arranging blocks re-entry, since
// scroll-bar policy changes resize the viewport and can call back into Repaint.
void TacListView::UpdateView(bool measureOnly)
{
    if (m_destroying || m_arranging) {
        return;
    }
    m_arranging = true;
    // A scroll bar shown or hidden changes the client; the pass then runs again for the new size.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize client = viewport()->size();
        const int clientWidth = client.width();
        const int clientHeight = client.height();
        QImage picture;
        QPainter canvas;
        if (!measureOnly) {
            // At least 1x1, so a zero-sized viewport still gives a valid image.
            picture = QImage(client.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            // The skin background is cut at the viewport's position; m_background keeps this
            // unpainted copy for BackgroundUnder.
            const QImage &skinned = m_glue->SkinData().background();
            if (skinned.isNull()) {
                picture.fill(Color());
            } else {
                QPainter background(&picture);
                background.drawImage(QPoint(0, 0), skinned, QRect(viewport()->pos(), client));
            }
            m_background = picture.copy();
            canvas.begin(&picture);
            canvas.setFont(m_itemFont);
        }

        // Even and odd rows count within each group.
        std::unordered_map<const TacListGroup *, int> positions;
        std::unordered_map<const TacListGroup *, std::vector<TacListItem *>> grouped;
        std::vector<TacListItem *> ungrouped;
        for (int i = 0; i < m_items->Count(); ++i) {
            TacListItem *item = m_items->GetItem(i);
            // Positions count hidden items too, e.g. a group's items shown, hidden, shown get 0,
            // 1, 2; clearing each rectangle leaves hidden items with none for hit tests.
            item->m_positionInGroup = positions[item->Group()]++;
            item->ElementRect = {};
            if (item->Hidden()) {
                continue;
            }
            if (item->Group()) {
                grouped[item->Group()].push_back(item);
            } else {
                ungrouped.push_back(item);
            }
        }

        // Columns start at minus the horizontal position, so headers scroll with the content.
        QPoint position(-m_horzPos, 0);
        const std::vector<TacListColumn *> columns = m_columns->VisibleInOrder();
        // Rectangles of all columns are cleared first, so hidden columns keep none.
        for (int i = 0; i < m_columns->Count(); ++i) {
            m_columns->GetItem(i)->ElementRect = {};
        }
        for (TacListColumn *column : columns) {
            column->Arrange(position);
            // The dragged column is skipped here and painted after the others, on top of them.
            if (m_showColumnHeaders && !measureOnly && column != m_dragged) {
                column->Paint(canvas, true, false);
            }
        }
        int headerHeight = 0;
        m_horzMax = 0;
        m_emptyHeaderArea = {};
        if (m_showColumnHeaders) {
            if (m_dragged && !measureOnly && dynamic_cast<TacListColumn *>(m_dragged)) {
                m_dragged->Paint(canvas, true, false);
            }
            // Scrollable width, e.g. columns 500 wide in a 300-pixel client give 200; zero or less
            // hides the horizontal bar.
            m_horzMax = m_columns->VisibleWidth() - clientWidth;
            // The strip of header right of the last column.
            m_emptyHeaderArea = { position.x(), 0, clientWidth, m_columnHeight };
            headerHeight = m_columnHeight;
        }

        const bool report = m_viewStyle == vsReport;
        // Content starts under the header, moved up by the vertical scroll position.
        position = QPoint(-m_horzPos, headerHeight - m_vertPos);
        if (!measureOnly) {
            // Clipping keeps items scrolled under the header from painting over it.
            canvas.setClipRect(QRect(0, headerHeight, clientWidth, std::max(0, clientHeight - headerHeight)));
        }
        if (m_groups->Count() == 0 && m_items->Count() == 0 && !measureOnly) {
            canvas.setPen(skin::fromBgr(skin::clGray));
            canvas.setFont(m_itemFont);
            const int textHeight = canvas.fontMetrics().height();
            canvas.drawText(QRect(0, headerHeight + kEmptyCaptionTop, clientWidth, textHeight),
                Qt::AlignHCenter | Qt::AlignTop, m_captionOnEmpty);
        }

        int amountAbove = 0;
        int amountBelow = 0;
        bool aboveFound = false;
        // amountBelow takes the overflow of the last rectangle that starts in view and ends past
        // the bottom; amountAbove takes the first rectangle starting above the header, e.g. header
        // 20 and a first item at -30 give 50.
        const auto track = [&](const TRect &rect) {
            if (rect.Top >= headerHeight && rect.Bottom > clientHeight) {
                amountBelow = rect.Bottom - clientHeight;
            }
            if (rect.Top < headerHeight && !aboveFound) {
                amountAbove = headerHeight - rect.Top;
                aboveFound = true;
            }
        };
        // Only rectangles overlapping the area below the header are painted.
        const auto inView = [&](const TRect &rect) { return rect.Bottom > headerHeight && rect.Top < clientHeight; };
        // At least one flow column, so wrapping always happens.
        const int flowCount = std::max(1, int(m_flowColumns.size()));
        int flowColumn = 0;
        // In the flowing views each cell moves right by its flow column's width plus the gap and
        // wraps after flowCount cells or the last item, moving down by that item's height; e.g.
        // columns 80 and 120 put cells at x 0 and 83, then start a new row.
        const auto arrangeItems = [&](const std::vector<TacListItem *> &items) {
            flowColumn = 0;
            position.setX(-m_horzPos);
            for (std::size_t i = 0; i < items.size(); ++i) {
                TacListItem *item = items[i];
                if (!report) {
                    item->FlowColumn = flowColumn;
                }
                item->Arrange(position);
                track(item->ElementRect);
                if (!measureOnly && inView(item->ElementRect)) {
                    item->Paint(canvas, true, true);
                }
                if (!report) {
                    // Falls back to the item's own width when the cell's column lies past the
                    // computed widths.
                    const int width = flowColumn < int(m_flowColumns.size()) ? m_flowColumns[std::size_t(flowColumn)]
                                                                             : item->ElementRect.Width();
                    position.rx() += width + kFlowGap;
                    ++flowColumn;
                    if (flowColumn >= flowCount || i + 1 == items.size()) {
                        flowColumn = 0;
                        position.setX(-m_horzPos);
                        position.ry() += item->ElementRect.Height();
                    }
                }
            }
        };

        if (m_showGroups) {
            for (int i = 0; i < m_groups->Count(); ++i) {
                TacListGroup *group = m_groups->GetItem(i);
                group->ElementRect = {};
                group->FooterRect = {};
                // Hidden groups keep empty rectangles and lay out none of their items.
                if (!group->Visible()) {
                    continue;
                }
                position.setX(-m_horzPos);
                group->Arrange(position);
                track(group->ElementRect);
                if (!measureOnly && inView(group->ElementRect)) {
                    group->Paint(canvas, true, true);
                }
                if (group->Expanded()) {
                    arrangeItems(grouped[group]);
                    // A footer is laid out only for an expanded group with footer text.
                    if (!group->Footer().isEmpty()) {
                        position.setX(-m_horzPos);
                        group->ArrangeFooter(position);
                        track(group->FooterRect);
                        if (!measureOnly && inView(group->FooterRect)) {
                            group->PaintFooter(canvas, true);
                        }
                    }
                }
            }
            // Items outside every group follow the groups rather than go unseen.
            arrangeItems(ungrouped);
        } else {
            // Group rectangles are emptied so none stays from an earlier grouped layout.
            for (int i = 0; i < m_groups->Count(); ++i) {
                m_groups->GetItem(i)->ElementRect = {};
            }
            std::vector<TacListItem *> all;
            for (int i = 0; i < m_items->Count(); ++i) {
                if (!m_items->GetItem(i)->Hidden()) {
                    all.push_back(m_items->GetItem(i));
                }
            }
            arrangeItems(all);
        }

        if (!measureOnly) {
            // Only when nothing overflows: empty report rows below the content get grid lines, one
            // strip per row; e.g. client 200, content ending at 140 and rows of 22 give d = 0..2,
            // three strips.
            if (amountAbove == 0 && amountBelow == 0 && report && m_gridLines != glNone) {
                const int rowHeight = std::max(1, ItemRowHeight());
                for (int d = 0; d <= (clientHeight - position.y()) / rowHeight; ++d) {
                    const TRect row { 0, position.y() + d * rowHeight, clientWidth,
                        position.y() + (d + 1) * rowHeight };
                    QImage strip(std::max(1, row.Width()), std::max(1, row.Height()), QImage::Format_RGB32);
                    strip = picture.copy(row.ToQRect());
                    PaintGridLines(strip, canvas, row);
                    canvas.drawImage(row.Left, row.Top, strip);
                }
            }
            // The canvas must end before PaintSelectionFrame opens its own painter on the same
            // image.
            canvas.end();
            PaintSelectionFrame(picture);
            m_frame = picture;
        }

        // The vertical range is all content outside the view, above and below.
        m_vertMax = amountAbove + amountBelow;
        ApplyScrollBars(amountAbove, amountBelow);
        // A scroll bar shown or hidden changed the viewport size, so the next pass measures again.
        bool again = viewport()->size() != client;
        // Content that ends above the bottom while some lies above the view moves down to fill it.
        if (position.y() < clientHeight && amountAbove > 0) {
            // E.g. client 200, content ending at 150 and 80 pixels above: the view moves up by 50.
            m_vertPos -= std::min(clientHeight - position.y(), amountAbove);
            m_vertPos = std::max(0, m_vertPos);
            again = true;
        }
        // No size change and no shift: the layout has settled; at most three passes run in all.
        if (!again) {
            break;
        }
    }
    m_arranging = false;
}

void TacListView::ApplyScrollBars(int amountAbove, int)
{
    QScrollBar *horizontal = horizontalScrollBar();
    QScrollBar *vertical = verticalScrollBar();
    // Blocked signals keep setValue from reaching scrollContentsBy and starting a nested relayout.
    const QSignalBlocker blockHorizontal(horizontal);
    const QSignalBlocker blockVertical(vertical);
    if (m_horzMax < 1) {
        m_horzPos = 0;
        if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    } else {
        // Keeps the horizontal position inside the new range.
        m_horzPos = std::min(m_horzPos, m_horzMax);
        horizontal->setRange(0, m_horzMax);
        horizontal->setPageStep(ClientWidth());
        horizontal->setSingleStep(10);
        horizontal->setValue(m_horzPos);
        if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn) {
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
    }
    if (m_vertMax < 1) {
        m_vertPos = 0;
        if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    } else {
        // The vertical position is the amount of content above the view as just measured.
        m_vertPos = amountAbove;
        vertical->setRange(0, m_vertMax);
        vertical->setPageStep(std::max(1, ClientHeight()));
        vertical->setSingleStep(std::max(1, ItemRowHeight()));
        vertical->setValue(m_vertPos);
        if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn) {
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
    }
}

void TacListView::SetVertPosition(int value)
{
    // Clamped to 0..m_vertMax, e.g. any value when nothing overflows becomes 0.
    value = std::clamp(value, 0, std::max(0, m_vertMax));
    if (value != m_vertPos) {
        m_vertPos = value;
        Repaint();
    }
}

void TacListView::SetHorzPosition(int value)
{
    value = std::clamp(value, 0, std::max(0, m_horzMax));
    if (value != m_horzPos) {
        m_horzPos = value;
        Repaint();
    }
}

// The deltas are ignored; both positions are read whole from the scroll bars.
void TacListView::scrollContentsBy(int, int)
{
    SetVertPosition(verticalScrollBar()->value());
    SetHorzPosition(horizontalScrollBar()->value());
}

// Columns are tested first and the last containing one wins; a point in the header strip with no
// column gives null without testing groups or items.
TacCollectionElement *TacListView::ElementAt(QPoint point) const
{
    if (m_showColumnHeaders) {
        TacCollectionElement *found = nullptr;
        for (int i = 0; i < m_columns->Count(); ++i) {
            TacListColumn *column = m_columns->GetItem(i);
            if (column->Visible() && column->ElementRect.Contains(point)) {
                found = column;
            }
        }
        if (found || point.y() < m_columnHeight) {
            return found;
        }
    }
    if (m_showGroups) {
        for (int i = 0; i < m_groups->Count(); ++i) {
            TacListGroup *group = m_groups->GetItem(i);
            if (group->Visible() && group->ElementRect.Contains(point)) {
                return group;
            }
        }
    }
    // Items are searched from the last, so the one laid out last wins where rectangles overlap.
    for (int i = m_items->Count() - 1; i >= 0; --i) {
        TacListItem *item = m_items->GetItem(i);
        if (!item->Hidden() && item->ElementRect.Contains(point)) {
            return item;
        }
    }
    return nullptr;
}

void TacListView::ScrollIntoView(TacCollectionElement *element)
{
    // Only groups and items scroll; columns stay in the header.
    if (!dynamic_cast<TacListGroup *>(element) && !dynamic_cast<TacListItem *>(element)) {
        return;
    }
    // Measures first so the element's rectangle is current; an empty one means the element is
    // hidden.
    UpdateView(true);
    const TRect rect = element->ElementRect;
    if (rect.Height() <= 0) {
        return;
    }
    const int top = ItemsArea().Top;
    // Scrolls by the least amount, e.g. header 20 and the top at 5 scroll up by 15; a rectangle
    // lower than the client moves its bottom to the client's bottom.
    if (rect.Top < top) {
        m_vertPos -= top - rect.Top;
    } else if (rect.Bottom > ClientHeight()) {
        m_vertPos += rect.Bottom - ClientHeight();
    }
    m_vertPos = std::max(0, m_vertPos);
    Repaint();
}

int TacListView::CompareItems(const TacListItem *a, const TacListItem *b, TDataType dataType, int columnIndex)
{
    if (a == b) {
        return 0;
    }
    // Null sorts before any item.
    if (!a) {
        return -1;
    }
    if (!b) {
        return 1;
    }
    QString textA = a->Caption();
    QString textB = b->Caption();
    // Column 0 compares captions, column n the sub-item n-1; an item lacking it sorts before one
    // that has it, e.g. column 2 needs two sub-items.
    if (columnIndex > 0) {
        const bool aShort = a->SubItems().size() < columnIndex;
        const bool bShort = b->SubItems().size() < columnIndex;
        if (aShort || bShort) {
            return aShort && bShort ? 0 : (aShort ? -1 : 1);
        }
        textA = a->SubItems().at(columnIndex - 1);
        textB = b->SubItems().at(columnIndex - 1);
    }
    switch (dataType) {
    case dtNumber: {
        bool ok = false;
        // Text that is not a whole number, such as "12.5", counts as 0.
        long long numberA = textA.trimmed().toLongLong(&ok);
        numberA = ok ? numberA : 0;
        long long numberB = textB.trimmed().toLongLong(&ok);
        numberB = ok ? numberB : 0;
        return compareValues(numberA, numberB);
    }
    case dtDateTime: {
        QDateTime dateA;
        QDateTime dateB;
        // An unreadable date counts as 0, the epoch.
        const qint64 valueA = readDateTime(textA, dateA) ? dateA.toMSecsSinceEpoch() : 0;
        const qint64 valueB = readDateTime(textB, dateB) ? dateB.toMSecsSinceEpoch() : 0;
        return compareValues(valueA, valueB);
    }
    case dtString:
        break;
    }
    // Strings compare by QString's operator<, which is case-sensitive and not locale-aware.
    return compareValues(textA, textB);
}

void TacListView::SortItems(TSortKind kind, int columnIndex, TDataType dataType)
{
    if (m_items->Count() == 0) {
        return;
    }
    BeginUpdate();
    // skNone leaves the order and only refreshes the flow columns.
    if (kind != skNone) {
        std::vector<TacListItem *> order;
        for (int i = 0; i < m_items->Count(); ++i) {
            order.push_back(m_items->GetItem(i));
        }
        // Stable both ways: equal items keep their order.
        std::stable_sort(order.begin(), order.end(), [&](const TacListItem *a, const TacListItem *b) {
            // Descending swaps the arguments rather than negating the result, so equal items still
            // compare as not less.
            return kind == skASC ? CompareItems(a, b, dataType, columnIndex) < 0
                                 : CompareItems(b, a, dataType, columnIndex) < 0;
        });
        m_items->Reorder(order);
    }
    // Autosized flow column widths depend on the item order, so they are recomputed after sorting.
    UpdateFlowColumns();
    EndUpdate(true);
}

// Visible items are gathered in display order: group by group and then the ungrouped ones, or
// collection order without groups. Then column counts 1, 2, … are tried, column j taking the
// widest of items j, j+n, j+2n, …; the last count whose width sum fits the client wins. E.g.
// widths 50, 70, 40 in a client of 130: one column 70, two columns 50 + 70 = 120, three 160 too
// wide, so two.
void TacListView::UpdateFlowColumns()
{
    if (m_destroying || m_viewStyle == vsReport) {
        return;
    }
    std::vector<TacListItem *> visible;
    const auto collect = [&](const TacListGroup *group) {
        for (int i = 0; i < m_items->Count(); ++i) {
            TacListItem *item = m_items->GetItem(i);
            if (item->Group() == group && !item->Hidden()) {
                visible.push_back(item);
            }
        }
    };
    if (m_showGroups) {
        for (int i = 0; i < m_groups->Count(); ++i) {
            collect(m_groups->GetItem(i));
        }
        collect(nullptr);
    } else {
        for (int i = 0; i < m_items->Count(); ++i) {
            if (!m_items->GetItem(i)->Hidden()) {
                visible.push_back(m_items->GetItem(i));
            }
        }
    }
    if (visible.empty()) {
        // No visible items leave a single column of 100.
        m_flowColumns = { 100 };
        return;
    }
    std::vector<int> needed;
    for (TacListItem *item : visible) {
        needed.push_back(m_listItemWidth == iwAutosize ? item->NeededCellWidth(0) : item->ItemWidth());
    }
    const int client = ClientWidth();
    // One column is always kept, even when it is wider than the client.
    std::vector<int> best { m_listItemWidth == iwAutosize ? needed.front() : visible.front()->ItemWidth() };
    for (std::size_t n = 1; n <= visible.size(); ++n) {
        std::vector<int> widths(n, 0);
        for (std::size_t j = 0; j < n; ++j) {
            if (m_listItemWidth == iwAutosize) {
                for (std::size_t at = j; at < needed.size(); at += n) {
                    widths[j] = std::max(widths[j], needed[at]);
                }
            } else {
                // Fixed modes give every column the first visible item's width.
                widths[j] = visible.front()->ItemWidth();
            }
        }
        int total = 0;
        for (const int width : widths) {
            total += width;
        }
        if (total > client && n > 1) {
            break;
        }
        best = widths;
    }
    m_flowColumns = best;
}

void TacListView::ChangeScale(int numerator, int denominator)
{
    // A zero denominator is ignored rather than dividing.
    if (denominator == 0) {
        return;
    }
    m_scaleFactor = double(numerator) / denominator;
    m_groupHeight = mulDiv(m_groupHeight, numerator, denominator);
    m_columnHeight = mulDiv(m_columnHeight, numerator, denominator);
    m_itemHeight = mulDiv(m_itemHeight, numerator, denominator);
    for (QFont *each : { &m_groupFont, &m_columnFont, &m_itemFont }) {
        // Fonts sized in pixels report a point size of -1 and are left as they are.
        if (each->pointSize() > 0) {
            each->setPointSize(mulDiv(each->pointSize(), numerator, denominator));
        }
    }
    BeginUpdate();
    for (int i = 0; i < m_columns->Count(); ++i) {
        TacListColumn *column = m_columns->GetItem(i);
        // Through SetWidth, so scaled widths still stay at least 30, e.g. 100 at 3/2 becomes 150.
        column->SetWidth(mulDiv(column->Width(), numerator, denominator));
    }
    EndUpdate(true);
}

// Painting

const skin::SkinManager *TacListView::SkinManager() const
{
    const skin::SkinManager *manager = m_glue->Manager();
    // An inactive skin manager counts as none, so callers fall back to plain painting.
    return manager && manager->isActive() ? manager : nullptr;
}

int TacListView::SectionIndex(const QString &name) const
{
    const skin::SkinManager *manager = SkinManager();
    return manager ? manager->sectionIndex(name) : skin::kNoSection;
}

// A piece of the stored unpainted background under rect, at least 1x1, filled with the control
// colour where no background was stored.
QImage TacListView::BackgroundUnder(const TRect &rect) const
{
    QImage piece(std::max(1, rect.Width()), std::max(1, rect.Height()), QImage::Format_RGB32);
    piece.fill(Color());
    if (!m_background.isNull()) {
        QPainter painter(&piece);
        painter.drawImage(QPoint(0, 0), m_background, rect.ToQRect());
    }
    return piece;
}

QColor TacListView::FontColor() const
{
    return m_glue->FontColor();
}

// Vertical lines go into the bitmap at each visible column's right edge, shifted by rect.Left into
// its coordinates; the horizontal line goes onto the canvas across the whole client at
// rect.Bottom.
void TacListView::PaintGridLines(QImage &bitmap, QPainter &canvas, const TRect &rect) const
{
    if (m_viewStyle != vsReport || m_gridLines == glNone) {
        return;
    }
    if (m_gridLines == glVertical || m_gridLines == glBoth) {
        QPainter painter(&bitmap);
        painter.setPen(m_gridColor);
        for (TacListColumn *column : m_columns->VisibleInOrder()) {
            const int x = column->ElementRect.Right - 1 - rect.Left;
            painter.drawLine(x, 0, x, bitmap.height() - 1);
        }
    }
    if (m_gridLines == glHorizontal || m_gridLines == glBoth) {
        // save and restore keep the canvas pen of the caller.
        canvas.save();
        canvas.setPen(m_gridColor);
        canvas.drawLine(0, rect.Bottom, ClientWidth(), rect.Bottom);
        canvas.restore();
    }
}

QRect TacListView::FrameRect() const
{
    // Both corners are pixels of the frame, whichever way it was drawn.
    return { QPoint(std::min(m_frameStart.x(), m_frameEnd.x()), std::min(m_frameStart.y(), m_frameEnd.y())),
        QPoint(std::max(m_frameStart.x(), m_frameEnd.x()), std::max(m_frameStart.y(), m_frameEnd.y())) };
}

void TacListView::PaintSelectionFrame(QImage &picture) const
{
    if (!m_frameActive) {
        return;
    }
    const QRect frame = FrameRect();
    QImage layer(frame.size(), QImage::Format_RGB32);
    layer.fill(m_selectionFrameColor);
    // A translucent fill under the outline; the outline rectangle is one pixel smaller because a
    // stroked QRect covers its size plus the pen width.
    skin::blendLayer(picture, layer, frame.topLeft(), kFramePercent);
    QPainter painter(&picture);
    painter.setPen(m_selectionFrameColor);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

bool TacListView::DoItemPaint(
    TacListItem *item, QFont &font, QString &itemSkin, QString &progressSkin, QString &focusedSkin) const
{
    // No receiver means false, so the caller paints with its defaults; a receiver may change font
    // and skin names through the references.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TacListView::OnItemPaint))) {
        return false;
    }
    // Emitting needs a non-const object, hence the const_cast.
    emit const_cast<TacListView *>(this)->OnItemPaint(item, font, itemSkin, progressSkin, focusedSkin);
    return true;
}

bool TacListView::HasGroupCountHandler() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&TacListView::OnGetGroupCount));
}

bool TacListView::HasImagePaintHandler() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&TacListView::OnImagePaint));
}

void TacListView::paintEvent(QPaintEvent *)
{
    if (m_destroying) {
        return;
    }
    // Inside an update block or a running layout, the last frame is shown as is; otherwise a
    // measuring pass settles sizes and scroll positions before the painting pass.
    if (m_updateCount == 0 && !m_arranging) {
        UpdateView(true);
        UpdateView(false);
    }
    QPainter screen(viewport());
    // Nothing painted yet: the viewport gets the plain control colour.
    if (m_frame.isNull()) {
        screen.fillRect(viewport()->rect(), Color());
    } else {
        screen.drawImage(0, 0, m_frame);
    }
}

void TacListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The client width bounds the flow column count, so it is recomputed on each resize.
    UpdateFlowColumns();
    Repaint();
}

} // namespace vimbrel::controls
