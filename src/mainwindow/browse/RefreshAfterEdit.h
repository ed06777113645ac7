#pragma once

#include <QStringList>

class TBrowsing;

// What RefreshAfterExternalEdit found in the shown list.
struct TExternalEditResult {
    QStringList changed; // full names whose file was rewritten
    QStringList removed; // full names whose file is gone
};

// After a window that may have written picture files of the shown list: a file whose modification time differs
// from its record's FileDate loses its turn and flips, is marked changed and leaves the thumbnail cache (a tile
// holding it keeps its own handle). A file gone meanwhile leaves the list. Then the folder source reads its folder
// again (the changed records are written back on the way, the current file stays current); other sources keep
// their records and have the grid read the changed thumbnails again and the 3D view prepare its scene anew.
// Main thread.
TExternalEditResult RefreshAfterExternalEdit(TBrowsing &browsing);
