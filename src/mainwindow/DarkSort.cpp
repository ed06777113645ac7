// The main window's sorting: the detail list's column headers and the sort box set the sort mode of the source
// shown, and the shown list is sorted and refilled.
#include "mainwindow/DarkMain.h"

#include "catalogue/workers/SortObject.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/ListImages.h"
#include "platform/imaging/views/ThumbnailGrid.h"

#include <QComboBox>
#include <QHash>
#include <QTreeView>

#include <climits>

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
