/*
 * Runs a catalogue query on the worker thread and gives each record its file type from its path.
 * It then drops records whose files are gone, before sorting, filtering and reporting.
 * dropMissingFiles rebuilds the list from its taken entries, deletes the records it leaves out,
 * and passes the ids of vanished files to StoreFolderChanges. Each step returns on termination, so
 * a stopped request reports nothing.
 */
#include "catalogue/workers/ThreadDatabaseRequest.h"

#include "catalogue/ImageFileList.h"
#include "core/FileTypes.h"

#include <QFileInfo>
#include <QHash>

#include <vector>

TThreadDatabaseRequest::TThreadDatabaseRequest()
    : ListWorker(vimbrel::workers::kDatabaseRequestEvent)
{
}

TThreadDatabaseRequest::~TThreadDatabaseRequest()
{
    Stop();
}

void TThreadDatabaseRequest::Run()
{
    // With no statement, m_reported stays false, so Execute neither posts a report nor closes the
    // stored-rows channel.
    if (SQLText.Sql.isEmpty()) {
        return;
    }
    TImageFileList &files = ResultFiles();
    LoadQueryFileRecords(SQLText, files, [this] { return Terminated(); });
    if (Terminated()) {
        return;
    }
    for (int i = 0; i < files.Count(); ++i) {
        files.Objects(i)->FileTypeIndex = GetFileTypeIndex(files.Strings(i));
    }
    if (!dropMissingFiles() || !SortResults() || !FilterResults()) {
        return;
    }
    Report();
}

bool TThreadDatabaseRequest::dropMissingFiles()
{
    TImageFileList &files = ResultFiles();
    // Asked once per folder: the files of an album or a day share few folders.
    QHash<QString, bool> folderThere;
    // TakeAll empties the list. Each entry either goes back through Add or has its record deleted
    // below.
    std::vector<TImageFileList::Entry> entries = files.TakeAll();
    std::vector<std::int32_t> goneIds;
    bool terminated = false;
    for (TImageFileList::Entry &entry : entries) {
        // Once terminated, the remaining records are still deleted and no catalogue rows are
        // removed.
        if (terminated || Terminated()) {
            terminated = true;
            delete entry.Info;
            continue;
        }
        if (QFileInfo::exists(entry.Path)) {
            files.Add(entry.Path, entry.Info);
            continue;
        }
        const QString &folder = entry.Info->FolderPath;
        auto known = folderThere.find(folder);
        if (known == folderThere.end()) {
            // A row whose folder has no path names no place on the disk at all.
            known = folderThere.insert(folder, !folder.isEmpty() && QFileInfo(folder).isDir());
        }
        if (*known) {
            goneIds.push_back(entry.Info->ID);
        }
        delete entry.Info;
    }
    if (terminated) {
        return false;
    }
    StoreFolderChanges({}, goneIds, [this] { return Terminated(); });
    return !Terminated();
}
