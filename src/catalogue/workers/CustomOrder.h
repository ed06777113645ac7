#pragma once

#include <QList>

#include <cstdint>

class TImageFileList;

// Moves the files among `selected` (indexes of `shown`, in selection order; folders stay where they are) so that
// they stand, in selection order, before the entry at `position`, never before the folders; then numbers the
// custom order of `source`'s records after the new order: in the folder context FolderIndex, in the album context
// AlbumIndex, in other contexts nothing. Shown files are numbered by their place after the folders, files
// filtered out of `shown` after them in the order of `source`, folders -1. `shown` shares the records of
// `source`. Returns false, changing nothing, when no file is selected.
bool DropInCustomOrder(
    TImageFileList &shown, TImageFileList &source, const QList<int> &selected, int position, std::uint8_t context);
