// The main window's sorting: the detail list's column headers and the sort box set the sort mode of the source
// shown, and the shown list is sorted and refilled; dragging thumbnails in the grid sets the custom order.
#include "mainwindow/DarkMain.h"

#include "catalogue/workers/CustomOrder.h"
#include "catalogue/workers/SortObject.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/ListImages.h"
#include "platform/imaging/views/ThumbnailGrid.h"

#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// The sort box's items are the six columns ascending (0 to 5), then the same columns descending (6
// to 11). The "Custom Sort" item is added at 12 only in the folder and album contexts.
constexpr int kCustomSortItem = 12;

// Keys outside the detail list's columns, such as the custom key, have no header arrow to set or
// clear.
bool isColumnKey(int key)
{
    return key >= 0 && key < TDetailListModel::ColumnCount;
}

} // namespace

// Sorts the source list, then ranks each path by its new position and orders the shown list by
// those ranks. Example: the source sorts to [c, a, b] and the shown list is [b, x, a]. The ranks
// are a=1, b=2 and x=INT_MAX, so the shown list becomes [a, b, x].
void TfrmDark::SortShownFiles()
{
    TImageFileList &source = State().SourceFiles();
    TImageFileList &shown = State().ShownFiles();
    State().SortObject().SortList(source);
    QHash<QString, int> rank;
    rank.reserve(source.Count());
    for (int i = 0; i < source.Count(); ++i) {
        rank.insert(source.Strings(i), i);
    }
    // Entries missing from SourceFiles keep their order after the others.
    shown.Sort([&rank](const TImageFileList::Entry &a, const TImageFileList::Entry &b) {
        return rank.value(a.Path, INT_MAX) < rank.value(b.Path, INT_MAX);
    });
}

// Example: with key 2 showing the ascending arrow, a click on column 2 with image -1 switches to
// descending. A click on column 4 clears column 2's arrow and starts key 4 ascending.
void TfrmDark::SortFiles(int column, int image)
{
    TBrowseViews &views = Browsing->Views();
    TSortObject &sort = State().SortObject();
    const TImageFileList &shown = State().ShownFiles();
    TDetailListModel *model = views.ListModel();
    const int key = sort.GetSortKey();
    if (column >= 0) {
        int newImage = image;
        if (column == key) {
            if (newImage < 0) {
                // The toggle reads the arrow the model currently shows, not the sort object's
                // direction.
                newImage = model->ColumnImage(column) == ListImages::kSortAscending ? ListImages::kSortDescending
                                                                                    : ListImages::kSortAscending;
            }
        } else {
            if (isColumnKey(key)) {
                model->SetColumnImage(key, ListImages::kNone);
            }
            sort.SetSortKey(column);
            if (newImage < 0) {
                newImage = ListImages::kSortAscending;
            }
        }
        model->SetColumnImage(column, newImage);
        // Any image other than the ascending arrow makes the sort descending.
        sort.SetAscending(newImage == ListImages::kSortAscending);
    } else {
        if (isColumnKey(key)) {
            model->SetColumnImage(key, ListImages::kNone);
        }
        sort.SetSortKey(TSortObject::KeyCustom);
    }

    vimbrel::imaging::ThumbnailGrid *grid = views.Grid();
    // With the 3D view shown, the detail list's current row is remembered by its path before the
    // sort and found again after it.
    if (views.Is3DShown()) {
        const QModelIndex focus = drkListFiles->currentIndex();
        const QString focused = focus.isValid() && focus.row() < shown.Count() ? shown.Strings(focus.row()) : QString();
        SortShownFiles();
        // When there is no remembered path or it is no longer found, the index falls back to 0.
        const int index = std::max(0, focused.isEmpty() ? -1 : shown.IndexOf(focused));
        // The grid is refilled only if it was already filled.
        if (State().GridFilled()) {
            views.RefillThumbs();
            // The selection stays the records'; the remembered entry becomes the grid's current one.
            if (index < grid->count()) {
                grid->setCurrentIndex(index);
                grid->ensureVisible(index, true);
            }
        }
        views.CurrentIndex = index;
        views.FillSceneList();
        // NoUpdate moves only the detail list's current item and leaves its selection as it is.
        if (!focused.isEmpty() && index < model->ItemCount()) {
            drkListFiles->selectionModel()->setCurrentIndex(model->index(index, 0), QItemSelectionModel::NoUpdate);
        }
        State().GapList().clear();
    } else {
        // Without the 3D view, the sort and the grid's refill run between lockUpdate and
        // unlockUpdate. The scene list is refilled only if it was filled before.
        grid->lockUpdate();
        SortShownFiles();
        views.RefillThumbs();
        grid->unlockUpdate();
        if (State().SceneFilled()) {
            views.FillSceneList();
            State().GapList().clear();
        }
    }
}

void TfrmDark::SyncSortCombo()
{
    const TSortObject &sort = State().SortObject();
    const int key = sort.GetSortKey();
    // Maps the key and direction to a box item. Example: key 3 descending gives 3 + 6 = 9, and any
    // key above 5 gives the custom item 12. When the box has only 12 items, 12 becomes -1 and no
    // item is shown.
    int item = key > 5 ? kCustomSortItem : key + (sort.GetAscending() ? 0 : 6);
    if (item >= comboSortImages->count()) {
        item = -1;
    }
    comboSortImages->setCurrentIndex(item);
}

// The old arrow must be cleared before Context changes, because GetSortKey answers for the current
// context.
void TfrmDark::ShowSortContext(std::uint8_t context)
{
    TDetailListModel *model = Browsing->Views().ListModel();
    TSortObject &sort = State().SortObject();
    const int oldKey = sort.GetSortKey();
    if (isColumnKey(oldKey)) {
        model->SetColumnImage(oldKey, ListImages::kNone);
    }
    sort.Context = context;
    const int key = sort.GetSortKey();
    if (isColumnKey(key)) {
        model->SetColumnImage(key, sort.GetAscending() ? ListImages::kSortAscending : ListImages::kSortDescending);
    }
    const bool custom = context == TSortObject::ContextFolder || context == TSortObject::ContextAlbum;
    // Adding only at exactly 12 items keeps the custom item from being added twice; removing only
    // above 12 keeps the removal from taking a column item.
    if (custom && comboSortImages->count() == kCustomSortItem) {
        comboSortImages->addItem(ListImages::icon(ListImages::kNone, 16), m_customSortText);
    } else if (!custom && comboSortImages->count() > kCustomSortItem) {
        comboSortImages->removeItem(kCustomSortItem);
    }
    SyncSortCombo();
}

// Passing -1 lets a second click on the same column toggle its direction.
void TfrmDark::drkListFilesColumnClick(int column)
{
    SortFiles(column, -1);
    SyncSortCombo();
}

void TfrmDark::comboSortImagesClick(int index)
{
    // Example: item 8 sorts column 2 descending and item 12 selects the custom order. An index of
    // -1 (no item) sorts nothing.
    if (index > 11) {
        SortFiles(-1, -1);
    } else if (index >= 0 && index < 6) {
        SortFiles(index, ListImages::kSortAscending);
    } else if (index >= 6) {
        SortFiles(index - 6, ListImages::kSortDescending);
    }
}

// ---- custom order by dragging in the grid

namespace {

// Pixels the pointer must move along either axis before a pending press becomes a drag.
constexpr int kDragDistance = 5;
// Space left above and below the insertion line inside a cell.
constexpr int kLineInset = 10;
// Marks a drag as coming from this grid's selection; the data itself is empty.
const QString kGridDragFormat = QStringLiteral("application/x-vimbrel-grid-selection");

} // namespace

// A point right of a cell's centre inserts after it. Example: the pointer at x 160 over cell 4,
// whose centre is at x 150, gives 5.
int TfrmDark::GridInsertionIndex(const QPoint &viewportPos) const
{
    const vimbrel::imaging::ThumbnailGrid *grid = Browsing->Views().Grid();
    const int index = grid->indexAt(viewportPos);
    if (index < 0) {
        return grid->count();
    }
    return viewportPos.x() > grid->visualRect(index).center().x() ? index + 1 : index;
}

// A position equal to the count draws the line at the right edge of the last cell. The line is 2
// pixels wide, centred on that edge, and at least 1 pixel high.
void TfrmDark::ShowInsertLine(int position)
{
    const vimbrel::imaging::ThumbnailGrid *grid = Browsing->Views().Grid();
    if (grid->count() == 0) {
        m_insertLine->hide();
        return;
    }
    const bool after = position >= grid->count();
    const QRect cell = grid->visualRect(after ? grid->count() - 1 : position);
    const int x = after ? cell.right() + 1 : cell.left();
    m_insertLine->setGeometry(x - 1, cell.top() + kLineInset, 2, std::max(1, cell.height() - 2 * kLineInset));
    m_insertLine->show();
    m_insertLine->raise();
}

// Returning true keeps the event from reaching the grid.
bool TfrmDark::GridViewportEvent(QEvent *event)
{
    vimbrel::imaging::ThumbnailGrid *grid = Browsing->Views().Grid();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int index = grid->indexAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || index < 0) {
            return false;
        }
        m_pendingDrag = true;
        m_dragStart = mouse->position().toPoint();
        // A press on a selected thumbnail keeps the selection for the drag; on another one the grid selects it
        // first, and a move drags it.
        return grid->isSelected(index) && mouse->modifiers() == Qt::NoModifier;
    }
    case QEvent::MouseMove: {
        if (!m_pendingDrag) {
            return false;
        }
        const QPoint moved = static_cast<QMouseEvent *>(event)->position().toPoint() - m_dragStart;
        // Either axis reaching the distance starts the drag, and the pending press is cleared
        // first.
        if (std::abs(moved.x()) >= kDragDistance || std::abs(moved.y()) >= kDragDistance) {
            m_pendingDrag = false;
            // exec blocks until the drag ends; a drop on this grid is handled in the Drop case
            // below before it returns.
            auto *drag = new QDrag(grid);
            auto *mime = new QMimeData;
            mime->setData(kGridDragFormat, QByteArray());
            // The same selection as files, for the album tree and other programs (never the parent folder).
            const TImageFileList &shown = State().ShownFiles();
            QList<QUrl> urls;
            for (int i : grid->selectedIndexes()) {
                const TImageFileInfo *record = i < shown.Count() ? shown.Objects(i) : nullptr;
                if (record && record->FileName != QLatin1String("..")) {
                    urls.append(QUrl::fromLocalFile(shown.Strings(i)));
                }
            }
            mime->setUrls(urls);
            drag->setMimeData(mime);
            drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
            m_insertLine->hide();
        }
        // While a press is pending, every move is kept from the grid, including moves shorter than
        // the drag distance.
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pendingDrag = false;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Drags from elsewhere, or without this grid's format, are left to the grid.
        if (drag->source() != grid || !drag->mimeData()->hasFormat(kGridDragFormat)) {
            return false;
        }
        drag->acceptProposedAction();
        ShowInsertLine(GridInsertionIndex(drag->position().toPoint()));
        return true;
    }
    case QEvent::DragLeave:
        m_insertLine->hide();
        return false;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        m_insertLine->hide();
        // The line is hidden before the check, so a refused drop leaves no line behind either.
        if (drop->source() != grid || !drop->mimeData()->hasFormat(kGridDragFormat)) {
            return false;
        }
        drop->acceptProposedAction();
        DropOnGrid(GridInsertionIndex(drop->position().toPoint()));
        return true;
    }
    default:
        return false;
    }
}

// Before the new order is applied, folders and entries without a record are deselected in the
// grid.
void TfrmDark::DropOnGrid(int position)
{
    TBrowseViews &views = Browsing->Views();
    vimbrel::imaging::ThumbnailGrid *grid = views.Grid();
    // Folders among the selection stay where they are and leave the selection.
    const QList<int> selected = grid->selectedIndexes();
    for (int i : selected) {
        const TImageFileInfo *record = i < State().ShownFiles().Count() ? State().ShownFiles().Objects(i) : nullptr;
        if (!record || record->IsFolder) {
            grid->deselectAt(i);
        }
    }
    TSortObject &sort = State().SortObject();
    // When DropInCustomOrder reports false, the sort mode, the arrows and the grid stay as they
    // were.
    if (!DropInCustomOrder(State().ShownFiles(), State().SourceFiles(), selected, position, sort.Context)) {
        return;
    }
    const int key = sort.GetSortKey();
    if (isColumnKey(key)) {
        views.ListModel()->SetColumnImage(key, ListImages::kNone);
    }
    // A successful drop always switches to the custom order; the box's custom item exists here
    // because only the folder and album contexts add it.
    sort.SetSortKey(TSortObject::KeyCustom);
    SyncSortCombo();
    // The grid shows the new order with the dragged files still selected (their records say so).
    views.RefillThumbs();
    // The scene list is refilled only if it was already filled.
    if (State().SceneFilled()) {
        views.FillSceneList();
    }
}
