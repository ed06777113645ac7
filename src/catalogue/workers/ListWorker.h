#pragma once

#include "catalogue/ImageFileList.h"
#include "catalogue/workers/FileFilter.h"
#include "catalogue/workers/WorkerThread.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TSortObject;

namespace vimbrel::db {
class Query;
}

namespace vimbrel::workers {

// Report types, sent to the target window: a folder read, a catalogue request done.
inline constexpr QEvent::Type kFolderOpenedEvent = static_cast<QEvent::Type>(QEvent::User + 5);
inline constexpr QEvent::Type kDatabaseRequestEvent = static_cast<QEvent::Type>(QEvent::User + 10);

class ListWorker;

// The report of a list worker: sent (never posted) to its target window on the main thread while the worker
// waits, so the worker's lists are stable while the handler reads them.
class TWorkerReportEvent : public QEvent {
public:
    TWorkerReportEvent(Type type, ListWorker *worker)
        : QEvent(type)
        , m_worker(worker)
    {
    }
    ListWorker *Worker() const { return m_worker; }

private:
    ListWorker *m_worker;
};

// A worker that builds a record list for the main window and hands it over: the shared part of the folder
// reader and the catalogue request. It sorts with a copy of the window's sort object, reads the filter state
// through the main thread, filters a copy of its list, and reports once with the two lists or with an error.
// A worker that was told to terminate never reports.
class ListWorker : public WorkerThread {
public:
    ~ListWorker() override;

    // Set on the main thread before Start.
    QPointer<QObject> TargetWindow; // receives the report
    const TSortObject *SortSource = nullptr; // the window's sort object; read on the main thread only
    // Main thread; asked only while UseFilter is set. Unset: nothing is filtered.
    std::function<TFilterSettings()> FilterSource;

    // Every record of the list (owning, path index) and those passing the filter in the same order (sharing).
    // The worker's thread fills them; the main thread reads them only inside the report handler.
    TImageFileList ResultFiles { TImageFileList::OwnsRecords, true };
    TImageFileList FilteredFiles { TImageFileList::SharesRecords };

    // Set by the worker just before it reports, and by the main thread when it abandons a reported worker.
    std::atomic<bool> Reported { false };
    std::atomic<bool> Discarded { false };

    // Main thread, inside the report handler. A failed worker's lists hold nothing meaningful; its error is
    // for the user.
    bool Failed() const { return !m_errorText.isEmpty(); }
    const QString &ErrorText() const { return m_errorText; }
    // True when the report must be ignored: the worker was told to stop or was abandoned.
    bool Stale() const { return Terminated() || Discarded.load(); }

    // Main thread, inside the report handler: appends the worker's entries to the window's lists, the records
    // changing owner. Nothing is taken, and false returned, from a stale or failed worker. The worker ends by
    // itself once the handler returns; the window keeps it until the next StartReplacing (never stop or free it
    // inside the handler: it is waiting there).
    bool TakeResults(TImageFileList &source, TImageFileList &shown);

    // Main thread: terminate, mark a worker that already reported as discarded, and wait for it to end while
    // serving its synchronised calls. A report still pending is then dropped without reaching the window.
    void Stop();

    // Main thread: the one-worker-at-a-time rule. Stops and frees the worker in `slot`, then starts `next` in it.
    static void StartReplacing(std::unique_ptr<ListWorker> &slot, std::unique_ptr<ListWorker> next);

protected:
    explicit ListWorker(QEvent::Type reportType);

    // Worker thread: the worker's own steps; throwing reports the error to the window.
    virtual void Run() = 0;

    // Worker thread: sorts ResultFiles with a copy of the window's sort object; false when terminated.
    bool SortResults();
    // Worker thread: takes the filter state on the main thread and fills FilteredFiles; false when terminated.
    bool FilterResults();
    // Worker thread: hands the lists over unless terminated, waiting while the window takes them.
    void Report();

    // Fills a record from the current row of a whole-row FILES query (columns by position); the caller holds
    // DatabaseLock. RowSpacing becomes 2.0; people, folder and type are the caller's.
    static void ReadFilesRow(const vimbrel::db::Query &query, TImageFileInfo *record);

    // The filter state read for the last FilterResults.
    TFilterSettings FilterState;

private:
    void Execute() final;
    void send();

    QEvent::Type m_reportType;
    QString m_errorText;
};

} // namespace vimbrel::workers
