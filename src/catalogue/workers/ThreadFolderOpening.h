#pragma once

#include "catalogue/ImageFileInfo.h"
#include "catalogue/workers/ListWorker.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// Reads one disk folder on its own thread and brings the folder's catalogue rows in step with the disk: loads
// the rows, lists pictures, subfolders and "..", sorts, filters a copy and posts its result to the target with
// kFolderOpenedEvent; then deletes the rows of files that are gone and inserts rows for new picture files (with
// AutoRotate, each taking its picture's EXIF orientation, read then), whose ids and turns reach the target through
// TakeStoredRows. A folder that cannot be listed keeps its rows and is reported as an
// error.
class TThreadFolderOpening : public vimbrel::workers::ListWorker {
public:
    // New rows are written this many to a unit of work, so the catalogue lock is let go in between and the ids
    // arrive as they land.
    static constexpr std::size_t kRowChunk = 1000;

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
    // Takes the records of files no longer there out of the list; their ids.
    std::vector<std::int32_t> dropGone();
    void storeRows(std::vector<std::pair<QString, TImageFileInfo>> &added, const std::vector<std::int32_t> &goneIds);
};
