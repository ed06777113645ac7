#pragma once

#include "catalogue/ImageFileList.h"
#include "catalogue/workers/FileFilter.h"
#include "catalogue/workers/SortObject.h"
#include "catalogue/workers/WorkerThread.h"

#include <QEvent>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vimbrel::workers {

// Report types, posted to the target: a folder read, a catalogue request done.
inline constexpr QEvent::Type kFolderOpenedEvent = static_cast<QEvent::Type>(QEvent::User + 5);
inline constexpr QEvent::Type kDatabaseRequestEvent = static_cast<QEvent::Type>(QEvent::User + 10);
// Posted to the target when a worker that has reported wrote more catalogue rows (see TakeStoredRows).
inline constexpr QEvent::Type kRowsStoredEvent = static_cast<QEvent::Type>(QEvent::User + 6);

// A catalogue row a worker wrote after its report: the record's path, its new FILES id and, when the worker read
// the picture's turn (EXIF orientation) on the way, that turn.
struct TStoredRow {
    QString Path;
    std::int32_t ID = 0;
    bool Turned = false;
    double Angle = 0;
    std::uint8_t VFliped = 0;
    std::uint8_t HFliped = 0;
};

struct TStoredRows {
    std::vector<TStoredRow> Ids;
    QString ErrorText; // writing failed: the rows not listed have no catalogue row
    bool Done = false; // the worker writes nothing more
};

// Tells the target that rows were stored; carries nothing, the target takes them from the worker.
class TRowsStoredEvent : public QEvent {
public:
    explicit TRowsStoredEvent(std::uint64_t ticket)
        : QEvent(kRowsStoredEvent)
        , Ticket(ticket)
    {
    }
    const std::uint64_t Ticket;
};

// What a list worker is given when it starts: values taken on the main thread, never shared with it afterwards.
struct TListSnapshot {
    TSortObject Sort; // a copy of the window's sort object, its current context included
    bool UseFilter = false;
    TFilterSettings Filter;
};

// What a list worker hands over, once: every record of its list (owning, path index) and, in the same order,
// those that pass the filter (sharing); or, when it failed, the reason and no records.
struct TListResult {
    TImageFileList Files { TImageFileList::OwnsRecords, true };
    TImageFileList Filtered { TImageFileList::SharesRecords, true };
    QString SelectName; // the file to select once shown, as the starter gave it
    QString ErrorText;
    // What the user should know of a list that was read (entries left out, and why); empty when nothing.
    QString Notice;
    bool Failed() const { return !ErrorText.isEmpty(); }
};

// Carries a worker's result to its target. Whoever receives it takes Result; a report that is dropped (its target
// gone, or its ticket no longer current) frees the records with it.
class TListReportEvent : public QEvent {
public:
    TListReportEvent(Type type, std::uint64_t ticket, std::unique_ptr<TListResult> result)
        : QEvent(type)
        , Ticket(ticket)
        , Result(std::move(result))
    {
    }
    const std::uint64_t Ticket;
    std::unique_ptr<TListResult> Result;
};

// A worker that builds a record list for the main window and hands it over: the shared part of the folder reader
// and the catalogue request. It sorts with the snapshot's sort object, filters a copy of its list with the
// snapshot's filter, and posts one report with the result or an error. A worker told to terminate never reports.
// After its report a worker may go on writing catalogue rows for records it no longer owns; it hands their ids
// over through TakeStoredRows, announced by kRowsStoredEvent, the last time with Done set.
class ListWorker : public WorkerThread {
public:
    ~ListWorker() override;

    // Set on the main thread before Start. The target lives on the main thread and outlives the worker.
    TListSnapshot Snapshot;
    QObject *Target = nullptr;
    std::uint64_t Ticket = 0; // comes back with the report, so the target can tell a stale one
    QString SelectName;

    // Main thread: terminate and wait for the thread to end. A report already posted still reaches the target,
    // which drops it by its ticket.
    void Stop();

    // Main thread: the rows written after the report since the last call. Once the worker has ended, what it
    // wrote is all here.
    TStoredRows TakeStoredRows();

protected:
    explicit ListWorker(QEvent::Type reportType);

    // Worker thread: the worker's own steps; throwing reports the error to the target.
    virtual void Run() = 0;

    // Worker thread: the list being built.
    TImageFileList &ResultFiles() { return m_result->Files; }
    // Worker thread: sorts the list with the snapshot's sort object; false when terminated.
    bool SortResults();
    // Worker thread: fills the filtered list with the snapshot's filter; false when terminated.
    bool FilterResults();
    // Worker thread: hands the result over unless terminated.
    void Report();
    // Worker thread: what the user should know of the list.
    void SetNotice(const QString &notice) { m_result->Notice = notice; }
    // Worker thread, after Report: rows were written (committed); the target is told.
    void RowsStored(std::vector<TStoredRow> rows);

private:
    void Execute() final;
    void post();
    void storedEnd(const QString &error);

    std::mutex m_storedLock;
    TStoredRows m_stored; // guarded by m_storedLock
    bool m_reported = false; // worker thread

    QEvent::Type m_reportType;
    std::unique_ptr<TListResult> m_result = std::make_unique<TListResult>();
};

} // namespace vimbrel::workers
