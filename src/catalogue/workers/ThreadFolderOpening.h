#pragma once

#include "catalogue/workers/ListWorker.h"

#include <QString>

// Reads one disk folder on its own thread and brings the folder's catalogue rows in step with the disk: loads
// the rows, inserts rows for new picture files (one unit of work per folder), deletes rows of files that are
// gone, lists pictures, subfolders and "..", sorts, filters a copy and posts its result to the target with
// kFolderOpenedEvent. A folder that cannot be listed keeps its rows and is reported as an error.
class TThreadFolderOpening : public vimbrel::workers::ListWorker {
public:
    TThreadFolderOpening();
    ~TThreadFolderOpening() override;

    // Set on the main thread before Start.
    QString Folder; // the folder to read, ending with "/" (added when missing)
    bool AutoRotate = false; // "AutoRotateByEXIFInfo": new files take their rotation from the EXIF orientation

protected:
    void Run() override;

private:
    struct Walk;

    QString m_folder; // Folder with its trailing "/"; the worker thread's own copy

    void loadRows(int catalogId);
    bool walkFolder(int catalogId, Walk &walk);
    void storeChanges(const Walk &walk);
};
