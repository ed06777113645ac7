/*
 * Reconciles the shown list with the disk after an outside edit. One pass over the shown records
 * sorts files into removed and changed ones, both losing their cached thumbnails. Then the folder
 * source reopens its folder, or the views of the other sources are patched by index.
 */
#include "mainwindow/browse/RefreshAfterEdit.h"

#include "catalogue/ThumbCache.h"
#include "catalogue/workers/Thumbnails.h"
#include "core/Helpers.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "platform/imaging/views/ThumbnailGrid.h"

#include <QFileInfo>

#include <mutex>

namespace {

constexpr std::uint8_t kFolderSource = 1;

} // namespace

TExternalEditResult RefreshAfterExternalEdit(TBrowsing &browsing)
{
    TBrowsingState &state = browsing.State();
    TBrowseViews &views = browsing.Views();
    const TImageFileList &shown = state.ShownFiles();
    TExternalEditResult result;
    QList<int> changedIndexes;
    QList<int> removedIndexes;
    for (int i = 0; i < shown.Count(); ++i) {
        TImageFileInfo *record = shown.Objects(i);
        if (record == nullptr || record->IsFolder) {
            continue;
        }
        const QString fileName = record->FolderPath + record->FileName;
        if (!QFileInfo::exists(fileName)) {
            result.removed.append(shown.Strings(i));
            removedIndexes.append(i);
            browsing.Thumbs().Cash().ForgetFile(fileName);
            continue;
        }
        if (GetFileModifiedDate(fileName) == record->FileDate) {
            continue;
        }
        // Resetting turn and flips and setting Modified makes the record count as changed, so this
        // reset is among the records written back to the catalogue.
        record->Angle = 0;
        record->VFliped = 0;
        record->HFliped = 0;
        record->Modified = 1;
        browsing.Thumbs().Cash().ForgetFile(fileName);
        result.changed.append(shown.Strings(i));
        changedIndexes.append(i);
    }

    if (state.SourceKind() == kFolderSource) {
        const int current = views.CurrentIndex;
        QString currentName;
        // The current file stays current after the reopen unless it was removed; an index outside
        // the list leaves the name empty.
        if (current >= 0 && current < shown.Count() && !result.removed.contains(shown.Strings(current))) {
            currentName = shown.Objects(current)->FileName;
        }
        const QString folder = state.CurrentFolder();
        browsing.Folders().OpenFolder(folder, currentName, QFileInfo(folder).isDir());
        // Reopening lists the folder anew, so the per-index view updates below are left to the
        // other sources.
        return result;
    }

    if (state.GridFilled()) {
        for (int index : changedIndexes) {
            views.Grid()->reload(index);
            views.RefreshRecord(index);
        }
    }
    if (state.SceneFilled() && !changedIndexes.isEmpty()) {
        emit views.SceneFillRequested(views.CurrentIndex);
    }
    // The 3D view drops files by name, the thumbnails by the ascending indexes collected above.
    if (!removedIndexes.isEmpty()) {
        if (views.Is3DShown()) {
            views.RemoveFromView3D(result.removed);
        } else {
            views.RemoveFromThumbs(removedIndexes);
        }
    }
    return result;
}
