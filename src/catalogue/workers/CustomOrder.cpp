/*
 * Reorders the shown list for a drag and drop, then renumbers the custom order of the source
 * list's records. The dragged files are gathered once each, skipping folders and bad indexes. They
 * are taken out of shown from the highest index down and put back as one block at the clamped drop
 * position. Only after that are indexes written, each source record getting its place in the
 * reordered shown list.
 */
#include "catalogue/workers/CustomOrder.h"

#include "catalogue/ImageFileList.h"
#include "catalogue/workers/SortObject.h"

#include <QHash>

#include <algorithm>
#include <functional>

bool DropInCustomOrder(
    TImageFileList &shown, TImageFileList &source, const QList<int> &selected, int position, std::uint8_t context)
{
    QList<int> dragged;
    for (int i : selected) {
        const TImageFileInfo *record = i >= 0 && i < shown.Count() ? shown.Objects(i) : nullptr;
        if (record && !record->IsFolder && !dragged.contains(i)) {
            dragged.append(i);
        }
    }
    if (dragged.isEmpty()) {
        return false;
    }
    int firstFile = 0;
    while (firstFile < shown.Count() && shown.Objects(firstFile) && shown.Objects(firstFile)->IsFolder) {
        ++firstFile;
    }
    // Clamping keeps the block after the leading folders and inside the list; a position equal to
    // Count appends.
    position = std::clamp(position, firstFile, shown.Count());

    // Taken out from the back so the indexes of the others hold; put back in selection order.
    QList<int> byIndex = dragged;
    std::sort(byIndex.begin(), byIndex.end(), std::greater<int>());
    QHash<int, TImageFileList::Entry> taken;
    // before counts the removed entries that stood ahead of the drop point, which moves the point
    // left by that many: dragging indexes 1 and 2 to position 5 leaves position 3.
    int before = 0;
    for (int i : byIndex) {
        taken.insert(i, { shown.Strings(i), shown.Objects(i) });
        shown.Extract(i);
        before += i < position ? 1 : 0;
    }
    position -= before;
    for (int i : dragged) {
        const TImageFileList::Entry &entry = taken[i];
        shown.Insert(position++, entry.Path, entry.Info);
    }

    const bool folderContext = context == TSortObject::ContextFolder;
    if (!folderContext && context != TSortObject::ContextAlbum) {
        return true;
    }
    const auto setIndex = [folderContext](TImageFileInfo *record, int value) {
        if (folderContext) {
            record->SetFolderIndex(value);
        } else {
            record->SetAlbumIndex(value);
        }
    };
    // File numbers are counted from the first entry after the folders at the front.
    int shownFolders = 0;
    while (shownFolders < shown.Count() && shown.Objects(shownFolders) && shown.Objects(shownFolders)->IsFolder) {
        ++shownFolders;
    }
    QList<TImageFileInfo *> hidden;
    for (int i = 0; i < source.Count(); ++i) {
        TImageFileInfo *record = source.Objects(i);
        if (!record) {
            continue;
        }
        if (record->IsFolder) {
            setIndex(record, -1);
            continue;
        }
        const int shownAt = shown.IndexOf(source.Strings(i));
        if (shownAt < 0) {
            hidden.append(record);
        } else {
            setIndex(record, shownAt - shownFolders);
        }
    }
    // Filtered-out files go after the last shown file: with 3 folders among 10 shown entries, the
    // first hidden file gets 7.
    int next = shown.Count() - shownFolders;
    for (TImageFileInfo *record : hidden) {
        setIndex(record, next++);
    }
    return true;
}
