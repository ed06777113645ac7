#pragma once

#include "catalogue/ImageFileList.h"
#include "catalogue/workers/FileFilter.h"
#include "catalogue/workers/SortObject.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>

namespace vimbrel::workers {
class ListWorker;
struct TListSnapshot;
} // namespace vimbrel::workers

// The main window's browsing state: every record of the current source and the shown ones, the 3D view's gap list
// and thumbnail queue, which presentation holds the list, the current source and folder, the sort modes, the
// filter, and the one running list worker. It is the one place where a worker's result is taken, and it says what
// changed through signals; the views and the sources hold a reference to it. Main thread, except LoadingQueue,
// which the thumbnail loader reads under LoadingQueueLock.
class TBrowsingState : public QObject {
    Q_OBJECT
public:
    enum Kind : std::uint8_t { SourceAlbum = 0, SourceFolder = 1, SourceTimeline = 2, SourceSearch = 3 };

    explicit TBrowsingState(QObject *parent = nullptr);
    // Stops the worker, then writes the changed records back and frees them.
    ~TBrowsingState() override;

    // Every record of the current source, unfiltered; owns them.
    TImageFileList &SourceFiles() { return m_sourceFiles; }
    const TImageFileList &SourceFiles() const { return m_sourceFiles; }
    // The records of SourceFiles that pass the filter, in display order; shares them.
    TImageFileList &ShownFiles() { return m_shownFiles; }
    const TImageFileList &ShownFiles() const { return m_shownFiles; }
    // Shown files whose row spacing the 3D view eases back to 2.0; emptied whenever a list is refilled.
    QStringList &GapList() { return m_gapList; }

    // Names waiting for a 3D thumbnail. Read or change it only under LoadingQueueLock.
    QStringList &LoadingQueue() { return m_loadingQueue; }
    std::recursive_mutex &LoadingQueueLock() { return m_loadingQueueLock; }
    // Appends names under the lock; LoadingQueued follows when there were any.
    void QueueThumbnails(const QStringList &names);
    // Puts a name at the front of the queue (moved there when already queued); LoadingQueued follows.
    void QueueThumbnailFirst(const QString &name);
    void ClearLoadingQueue();

    // The detail list with the 3D view, and the thumbnail grid, hold the current list.
    bool SceneFilled() const { return m_sceneFilled; }
    void SetSceneFilled(bool filled) { m_sceneFilled = filled; }
    bool GridFilled() const { return m_gridFilled; }
    void SetGridFilled(bool filled) { m_gridFilled = filled; }

    // The current source; the sort object's context follows it.
    std::uint8_t SourceKind() const { return m_sourceKind; }
    void SetSourceKind(std::uint8_t kind);
    // The folder shown in the folder source, ending with "/"; empty at start.
    const QString &CurrentFolder() const { return m_currentFolder; }
    void SetCurrentFolder(const QString &folder) { m_currentFolder = folder; }
    // A file to select when the next folder list arrives.
    const QString &FileToSelect() const { return m_fileToSelect; }
    void SetFileToSelect(const QString &file) { m_fileToSelect = file; }
    // False while one of the window's own commands runs (changing the folder among them).
    bool CommandIdle() const { return m_commandIdle; }
    void SetCommandIdle(bool idle) { m_commandIdle = idle; }

    // The sort key and direction of each source.
    TSortObject &SortObject() { return m_sortObject; }
    const TSortObject &SortObject() const { return m_sortObject; }
    // The filter the next list is read with (used while the process-wide UseFilter is set).
    const TFilterSettings &Filter() const { return m_filter; }
    void SetFilter(const TFilterSettings &filter) { m_filter = filter; }
    // ShownFiles becomes SourceFiles in order, less the records the filter rejects while UseFilter is set.
    void ApplyFilters();

    // A source starts: the changed records are written back (a failure is said through ErrorOccurred), both
    // lists, the gap list and the thumbnail queue are emptied, and neither presentation holds a list.
    // AboutToClearList comes while the records still exist, ListCleared after; loading says a list will follow.
    void ClearList(bool loading);
    // Writes the changed records back and frees all of them (at close, before search results are shown).
    void SaveChangedRecords();
    // Takes files out of both lists and the gap list, each record written back first. With closeRow the entry
    // after a removed one takes over its row spacing, so the 3D row closes smoothly.
    void RemoveFiles(const QStringList &names, bool closeRow);

    // Records were added to SourceFiles: it is sorted by the current context's mode and ShownFiles is made again
    // from it through the filter (while UseFilter is set); the gap list is emptied. The views are refilled by the
    // caller.
    void RebuildShownFiles();

    // Stops the running worker, gives `worker` the snapshot of the sort and filter settings and this state as its
    // target, and starts it. Its result arrives once: ListArrived or ListFailed, then ReportHandled.
    void StartWorker(std::unique_ptr<vimbrel::workers::ListWorker> worker);
    // Stops the running worker; its result, if already posted, is dropped when it arrives.
    void StopWorker();
    // A worker runs and has not reported.
    bool IsReading() const;
    // The worker of the list shown still writes catalogue rows; the records get their ids as the rows land.
    bool IsStoringRows() const { return m_writer != nullptr; }
    // Ends the writing of rows at once and gives the records the ids of the rows written; records still without
    // one get their row when they are written back. Every write-back runs it first.
    void SettleRows();
    // The error of the last list that could not be read (empty after a good one).
    const QString &LastError() const { return m_lastError; }

signals:
    void AboutToClearList();
    void ListCleared(bool loading);
    // The lists hold a new list. currentIndex: the file to select's index in ShownFiles, else 0; found: it was
    // there.
    void ListArrived(int currentIndex, bool found);
    // The worker could not read its list: the lists stay empty.
    void ListFailed(const QString &error);
    // What the user should know of the list shown (entries left out, and why); empty when nothing.
    void NoticeChanged(const QString &notice);
    // After ListArrived or ListFailed.
    void ReportHandled();
    void LoadingQueued();
    // Something the user must be told (records that could not be written back).
    void ErrorOccurred(const QString &message);
    // The worker of the list shown has written all its rows; every record of the list has its id.
    void RowsStored();
    // Records of the list took the turn their pictures ask for (EXIF orientation), read after the list arrived.
    void RecordsTurned(const QStringList &paths);

protected:
    bool event(QEvent *event) override;

private:
    void fillSnapshot(vimbrel::workers::TListSnapshot &snapshot) const;
    void takeStoredRows();

    TImageFileList m_sourceFiles { TImageFileList::OwnsRecords, true };
    TImageFileList m_shownFiles { TImageFileList::SharesRecords, true };
    QStringList m_gapList;
    QStringList m_loadingQueue;
    std::recursive_mutex m_loadingQueueLock;
    bool m_sceneFilled = false;
    bool m_gridFilled = false;
    std::uint8_t m_sourceKind = SourceFolder;
    QString m_currentFolder;
    QString m_fileToSelect;
    bool m_commandIdle = true;
    TSortObject m_sortObject;
    TFilterSettings m_filter;
    std::unique_ptr<vimbrel::workers::ListWorker> m_worker;
    // The worker whose list is shown, while it writes the list's rows; its ticket.
    std::unique_ptr<vimbrel::workers::ListWorker> m_writer;
    std::uint64_t m_writerTicket = 0;
    std::uint64_t m_ticket = 0;
    bool m_reported = false;
    QString m_lastError;
};
