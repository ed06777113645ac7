// The main window's sorting: the detail list's column headers and the sort box set the sort mode of the source
// shown, and the shown list is sorted and refilled; dragging thumbnails in the grid sets the custom order.
#include "mainwindow/DarkMain.h"

#include "catalogue/workers/SortObject.h"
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
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

constexpr int kCustomSortItem = 12;

bool isColumnKey(int key)
{
    return key >= 0 && key < TDetailListModel::ColumnCount;
}

} // namespace

void TfrmDark::SortShownFiles()
{
    SortObject->SortList(SourceFiles);
    QHash<QString, int> rank;
    rank.reserve(SourceFiles.Count());
    for (int i = 0; i < SourceFiles.Count(); ++i) {
        rank.insert(SourceFiles.Strings(i), i);
    }
    // Entries missing from SourceFiles keep their order after the others.
    ShownFiles.Sort([&rank](const TImageFileList::Entry &a, const TImageFileList::Entry &b) {
        return rank.value(a.Path, INT_MAX) < rank.value(b.Path, INT_MAX);
    });
}

void TfrmDark::SortFiles(int column, int image)
{
    TDetailListModel *model = Browse->ListModel();
    const int key = SortObject->GetSortKey();
    if (column >= 0) {
        int newImage = image;
        if (column == key) {
            if (newImage < 0) {
                newImage = model->ColumnImage(column) == ListImages::kSortAscending ? ListImages::kSortDescending
                                                                                    : ListImages::kSortAscending;
            }
        } else {
            if (isColumnKey(key)) {
                model->SetColumnImage(key, ListImages::kNone);
            }
            SortObject->SetSortKey(column);
            if (newImage < 0) {
                newImage = ListImages::kSortAscending;
            }
        }
        model->SetColumnImage(column, newImage);
        SortObject->SetAscending(newImage == ListImages::kSortAscending);
    } else {
        if (isColumnKey(key)) {
            model->SetColumnImage(key, ListImages::kNone);
        }
        SortObject->SetSortKey(TSortObject::KeyCustom);
    }

    vimbrel::imaging::ThumbnailGrid *grid = Browse->Grid();
    if (Browse->Is3DShown()) {
        const QModelIndex focus = drkListFiles->currentIndex();
        const QString focused
            = focus.isValid() && focus.row() < ShownFiles.Count() ? ShownFiles.Strings(focus.row()) : QString();
        SortShownFiles();
        const int index = std::max(0, focused.isEmpty() ? -1 : ShownFiles.IndexOf(focused));
        if (GridFilled) {
            Browse->RefillThumbs();
            // The selection stays the records'; the remembered entry becomes the grid's current one.
            if (index < grid->count()) {
                grid->setCurrentIndex(index);
                grid->ensureVisible(index, true);
            }
        }
        Browse->CurrentIndex = index;
        Browse->FillSceneList();
        if (!focused.isEmpty() && index < Browse->ListModel()->ItemCount()) {
            drkListFiles->selectionModel()->setCurrentIndex(model->index(index, 0), QItemSelectionModel::NoUpdate);
        }
        GapList.clear();
    } else {
        grid->lockUpdate();
        SortShownFiles();
        Browse->RefillThumbs();
        grid->unlockUpdate();
        if (SceneFilled) {
            Browse->FillSceneList();
            GapList.clear();
        }
    }
}

void TfrmDark::SyncSortCombo()
{
    const int key = SortObject->GetSortKey();
    int item = key > 5 ? kCustomSortItem : key + (SortObject->GetAscending() ? 0 : 6);
    if (item >= comboSortImages->count()) {
        item = -1;
    }
    comboSortImages->setCurrentIndex(item);
}

void TfrmDark::ShowSortContext(std::uint8_t context)
{
    TDetailListModel *model = Browse->ListModel();
    const int oldKey = SortObject->GetSortKey();
    if (isColumnKey(oldKey)) {
        model->SetColumnImage(oldKey, ListImages::kNone);
    }
    SortObject->Context = context;
    const int key = SortObject->GetSortKey();
    if (isColumnKey(key)) {
        model->SetColumnImage(
            key, SortObject->GetAscending() ? ListImages::kSortAscending : ListImages::kSortDescending);
    }
    const bool custom = context == TSortObject::ContextFolder || context == TSortObject::ContextAlbum;
    if (custom && comboSortImages->count() == kCustomSortItem) {
        comboSortImages->addItem(ListImages::icon(ListImages::kNone, 16), m_customSortText);
    } else if (!custom && comboSortImages->count() > kCustomSortItem) {
        comboSortImages->removeItem(kCustomSortItem);
    }
    SyncSortCombo();
}

void TfrmDark::drkListFilesColumnClick(int column)
{
    SortFiles(column, -1);
    SyncSortCombo();
}

void TfrmDark::comboSortImagesClick(int index)
{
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

constexpr int kDragDistance = 5;
constexpr int kLineInset = 10;
const QString kGridDragFormat = QStringLiteral("application/x-vimbrel-grid-selection");

} // namespace

int TfrmDark::GridInsertionIndex(const QPoint &viewportPos) const
{
    const vimbrel::imaging::ThumbnailGrid *grid = Browse->Grid();
    const int index = grid->indexAt(viewportPos);
    if (index < 0) {
        return grid->count();
    }
    return viewportPos.x() > grid->visualRect(index).center().x() ? index + 1 : index;
}

void TfrmDark::ShowInsertLine(int position)
{
    const vimbrel::imaging::ThumbnailGrid *grid = Browse->Grid();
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

bool TfrmDark::GridViewportEvent(QEvent *event)
{
    vimbrel::imaging::ThumbnailGrid *grid = Browse->Grid();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int index = grid->indexAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || index < 0 || !grid->isSelected(index)) {
            return false;
        }
        // The press stays with the drag: no rubber band and no change of the selection.
        m_pendingDrag = true;
        m_dragStart = mouse->position().toPoint();
        if (SourceKind == 1) {
            DragHasFolders = false;
            for (int i : grid->selectedIndexes()) {
                const TImageFileInfo *record = i < ShownFiles.Count() ? ShownFiles.Objects(i) : nullptr;
                DragHasFolders = DragHasFolders || (record && record->IsFolder);
            }
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_pendingDrag) {
            return false;
        }
        const QPoint moved = static_cast<QMouseEvent *>(event)->position().toPoint() - m_dragStart;
        if (std::abs(moved.x()) >= kDragDistance || std::abs(moved.y()) >= kDragDistance) {
            m_pendingDrag = false;
            auto *drag = new QDrag(grid);
            auto *mime = new QMimeData;
            mime->setData(kGridDragFormat, QByteArray());
            drag->setMimeData(mime);
            drag->exec(Qt::MoveAction);
            m_insertLine->hide();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pendingDrag = false;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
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

void TfrmDark::DropOnGrid(int position)
{
    vimbrel::imaging::ThumbnailGrid *grid = Browse->Grid();
    // The dragged entries: the selected files, in selection order; the folders among the selection stay.
    QList<int> dragged;
    for (int i : grid->selectedIndexes()) {
        const TImageFileInfo *record = i < ShownFiles.Count() ? ShownFiles.Objects(i) : nullptr;
        if (record && !record->IsFolder) {
            dragged.append(i);
        } else {
            grid->deselectAt(i);
        }
    }
    if (dragged.isEmpty()) {
        return;
    }
    int firstFile = 0;
    while (firstFile < ShownFiles.Count() && ShownFiles.Objects(firstFile) && ShownFiles.Objects(firstFile)->IsFolder) {
        ++firstFile;
    }
    position = std::clamp(position, firstFile, ShownFiles.Count());

    int before = 0;
    // Taken out from the back so the indexes of the others hold; put back in selection order.
    QList<int> byIndex = dragged;
    std::sort(byIndex.begin(), byIndex.end(), std::greater<int>());
    QHash<int, TImageFileList::Entry> taken;
    for (int i : byIndex) {
        taken.insert(i, { ShownFiles.Strings(i), ShownFiles.Objects(i) });
        ShownFiles.Extract(i);
        before += i < position ? 1 : 0;
    }
    position -= before;
    for (int i : dragged) {
        const TImageFileList::Entry &entry = taken[i];
        ShownFiles.Insert(position++, entry.Path, entry.Info);
    }

    // Custom order numbers: the shown files by their new place after the folders; the filtered-out files after
    // them, in the order of the whole list.
    const bool folderSource = SourceKind == 1;
    const bool albumSource = SourceKind == 0;
    if (folderSource || albumSource) {
        const auto setIndex = [folderSource](TImageFileInfo *record, int value) {
            if (folderSource) {
                record->SetFolderIndex(value);
            } else {
                record->SetAlbumIndex(value);
            }
        };
        int folders = 0;
        QList<TImageFileInfo *> hidden;
        for (int i = 0; i < SourceFiles.Count(); ++i) {
            TImageFileInfo *record = SourceFiles.Objects(i);
            if (!record) {
                continue;
            }
            if (record->IsFolder) {
                setIndex(record, -1);
                ++folders;
                continue;
            }
            const int shownAt = ShownFiles.IndexOf(SourceFiles.Strings(i));
            if (shownAt < 0) {
                hidden.append(record);
            } else {
                setIndex(record, shownAt - folders);
            }
        }
        int next = ShownFiles.Count() - folders;
        for (TImageFileInfo *record : hidden) {
            setIndex(record, next++);
        }
    }

    const int key = SortObject->GetSortKey();
    if (isColumnKey(key)) {
        Browse->ListModel()->SetColumnImage(key, ListImages::kNone);
    }
    SortObject->SetSortKey(TSortObject::KeyCustom);
    SyncSortCombo();
    // The grid shows the new order with the dragged files still selected (their records say so).
    Browse->RefillThumbs();
    if (SceneFilled) {
        Browse->FillSceneList();
    }
}
