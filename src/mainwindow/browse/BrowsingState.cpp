/*
 * Holds the records and runs one list worker at a time. StartWorker gives each worker a new
 * ticket, and event() takes only the report with the current ticket, so a stopped worker's late
 * report is dropped. An accepted report swaps in the new lists and keeps the worker as the writer
 * of catalogue rows. Its row reports then give records their ids and picture turns through
 * takeStoredRows. SettleRows runs before every write-back, and the loading queue is the one member
 * touched under a lock.
 */
#include "mainwindow/browse/BrowsingState.h"

#include "catalogue/workers/HandOver.h"
#include "catalogue/workers/ListWorker.h"
#include "mainwindow/browse/SaveChangedRecords.h"

using vimbrel::workers::kDatabaseRequestEvent;
using vimbrel::workers::kFolderOpenedEvent;
using vimbrel::workers::kRowsStoredEvent;
using vimbrel::workers::ListWorker;
using vimbrel::workers::TListReportEvent;

TBrowsingState::TBrowsingState(QObject *parent)
    : QObject(parent)
{
}

TBrowsingState::~TBrowsingState()
{
    // Calls the free function directly, so a write-back failure here emits nothing.
    StopWorker();
    ::SaveChangedRecords(m_sourceFiles, m_shownFiles);
}

void TBrowsingState::SetSourceKind(std::uint8_t kind)
{
    m_sourceKind = kind;
    // The sort context is the source kind, so each source sorts by its own key and direction.
    m_sortObject.Context = kind;
}

void TBrowsingState::QueueThumbnails(const QStringList &names)
{
    // An empty list neither takes the lock nor wakes the loader.
    if (names.isEmpty()) {
        return;
    }
    {
        std::lock_guard lock(m_loadingQueueLock);
        m_loadingQueue.append(names);
    }
    emit LoadingQueued();
}

void TBrowsingState::QueueThumbnailFirst(const QString &name)
{
    {
        std::lock_guard lock(m_loadingQueueLock);
        // removeAll then prepend keeps the name in the queue once: [a, b, c] with b put first
        // becomes [b, a, c].
        m_loadingQueue.removeAll(name);
        m_loadingQueue.prepend(name);
    }
    emit LoadingQueued();
}

void TBrowsingState::ClearLoadingQueue()
{
    std::lock_guard lock(m_loadingQueueLock);
    m_loadingQueue.clear();
}

void TBrowsingState::ClearList(bool loading)
{
    // Emitted before anything is cleared, so receivers still see the records; ListCleared comes
    // only after the write-back.
    emit AboutToClearList();
    m_sceneFilled = false;
    m_gridFilled = false;
    m_lastError.clear();
    ClearLoadingQueue();
    m_gapList.clear();
    SaveChangedRecords();
    emit ListCleared(loading);
}

void TBrowsingState::SaveChangedRecords()
{
    SettleRows();
    const TSaveReport report = ::SaveChangedRecords(m_sourceFiles, m_shownFiles);
    if (report.Failed > 0) {
        emit ErrorOccurred(SaveFailureText(report));
    }
}

void TBrowsingState::RemoveFiles(const QStringList &names, bool closeRow)
{
    // Settling first lets the records that are written back carry the row ids the writer has
    // stored.
    SettleRows();
    TSaveReport report;
    for (const QString &name : names) {
        const int index = m_shownFiles.IndexOf(name);
        if (index >= 0) {
            TImageFileInfo *record = m_shownFiles.Objects(index);
            // Example: a removed entry with spacing 2.0 before one with 2.0 leaves the next at
            // 4.0. A last entry, or one with no record after it, passes nothing on.
            if (closeRow && record && index < m_shownFiles.Count() - 1 && m_shownFiles.Objects(index + 1)) {
                m_shownFiles.Objects(index + 1)->RowSpacing += record->RowSpacing;
            }
            m_shownFiles.Delete(index);
        }
        // The gap list is cleaned even for a name that was not shown.
        m_gapList.removeAll(name);
        const int owned = m_sourceFiles.IndexOf(name);
        if (owned >= 0) {
            // Only the owning list's record is written back before its deletion; the shown list
            // shares its records.
            WriteBackRecord(m_sourceFiles.Objects(owned), name, report);
            m_sourceFiles.Delete(owned);
        }
    }
    if (report.Failed > 0) {
        emit ErrorOccurred(SaveFailureText(report));
    }
}

void TBrowsingState::RebuildShownFiles()
{
    // The source list is sorted first, so the shown list copies its order before the filter takes
    // rejected entries out.
    m_sortObject.SortList(m_sourceFiles);
    m_shownFiles.Clear();
    m_shownFiles.Reserve(m_sourceFiles.Count());
    for (const auto &entry : m_sourceFiles) {
        m_shownFiles.Add(entry.Path, entry.Info);
    }
    if (UseFilter.load()) {
        TFileFilter(m_filter).Apply(m_shownFiles);
    }
    m_gapList.clear();
}

void TBrowsingState::fillSnapshot(vimbrel::workers::TListSnapshot &snapshot) const
{
    snapshot.Sort.Assign(m_sortObject);
    // The snapshot's sort is given no progress callback.
    snapshot.Sort.OnProgress = nullptr;
    snapshot.UseFilter = UseFilter.load();
    if (snapshot.UseFilter) {
        snapshot.Filter = m_filter;
    }
}

void TBrowsingState::StartWorker(std::unique_ptr<ListWorker> worker)
{
    StopWorker();
    if (!worker) {
        return;
    }
    fillSnapshot(worker->Snapshot);
    worker->Target = this;
    // A new ticket makes any report from an earlier worker stale, and clearing m_reported makes
    // IsReading true until this worker reports.
    worker->Ticket = ++m_ticket;
    m_reported = false;
    m_worker = std::move(worker);
    m_worker->Start();
}

void TBrowsingState::StopWorker()
{
    SettleRows();
    if (!m_worker) {
        return;
    }
    m_worker->Stop();
    m_worker.reset();
    // Whatever it posted is stale now.
    ++m_ticket;
}

bool TBrowsingState::IsReading() const
{
    return m_worker && !m_reported;
}

void TBrowsingState::SettleRows()
{
    // No writer means there are no rows to apply.
    if (!m_writer) {
        return;
    }
    // Stopping first means the rows taken next are the final ones. takeStoredRows releases the
    // writer when its rows are done or it was terminated.
    m_writer->Stop();
    takeStoredRows();
}

void TBrowsingState::takeStoredRows()
{
    vimbrel::workers::TStoredRows rows = m_writer->TakeStoredRows();
    QStringList turned;
    for (const vimbrel::workers::TStoredRow &row : rows.Ids) {
        const int index = m_sourceFiles.IndexOf(row.Path);
        TImageFileInfo *record = index >= 0 ? m_sourceFiles.Objects(index) : nullptr;
        // Records no longer listed, or already holding an id, are skipped, so each row is applied
        // at most once.
        if (!record || record->ID != 0) {
            continue;
        }
        record->ID = row.ID;
        // The picture's own turn, unless the user turned it first (the user's turn is written back over it).
        const bool untouched = record->Angle == 0 && !record->VFliped && !record->HFliped;
        // Example: a row turned to 90 on an untouched record sets Angle to 90 and reports the
        // path; a record the user already flipped keeps its own turn.
        if (row.Turned && untouched && (row.Angle != 0 || row.VFliped || row.HFliped)) {
            record->Angle = row.Angle;
            record->VFliped = row.VFliped;
            record->HFliped = row.HFliped;
            turned.append(row.Path);
        }
    }
    const bool ended = rows.Done || m_writer->Terminated();
    if (ended) {
        m_writer.reset();
    }
    if (!turned.isEmpty()) {
        emit RecordsTurned(turned);
    }
    if (!rows.ErrorText.isEmpty()) {
        emit ErrorOccurred(rows.ErrorText);
    }
    // RowsStored comes only when the writer finished all its rows, not when it was terminated.
    if (rows.Done) {
        emit RowsStored();
    }
}

bool TBrowsingState::event(QEvent *event)
{
    if (event->type() == kRowsStoredEvent) {
        const auto *stored = static_cast<vimbrel::workers::TRowsStoredEvent *>(event);
        // A row report from an earlier writer, or one arriving after the writer was released, is
        // consumed with no effect.
        if (m_writer && stored->Ticket == m_writerTicket) {
            takeStoredRows();
        }
        return true;
    }
    if (event->type() != kFolderOpenedEvent && event->type() != kDatabaseRequestEvent) {
        return QObject::event(event);
    }
    auto *report = static_cast<TListReportEvent *>(event);
    // The report's contents are acquired before any of them is read.
    vimbrel::workers::HandOverAcquire(report);
    if (!m_worker || report->Ticket != m_ticket || !report->Result) {
        // A stopped worker's report: its records go with the event.
        return true;
    }
    m_reported = true;
    std::unique_ptr<vimbrel::workers::TListResult> result = std::move(report->Result);
    // The worker may still write the list's rows; it ends by itself.
    m_writer = std::move(m_worker);
    m_writerTicket = report->Ticket;
    // Neither presentation holds the new list yet; the queue and the gap list are emptied before
    // any signal goes out.
    m_sceneFilled = false;
    m_gridFilled = false;
    ClearLoadingQueue();
    m_gapList.clear();
    emit NoticeChanged(result->Notice);
    // On failure the lists are not replaced; the error is kept for LastError, and ReportHandled
    // still follows ListFailed.
    if (result->Failed()) {
        m_lastError = result->ErrorText;
        emit ListFailed(m_lastError);
        emit ReportHandled();
        return true;
    }
    m_lastError.clear();
    ::SaveChangedRecords(m_sourceFiles, m_shownFiles);
    m_shownFiles = std::move(result->Filtered);
    m_sourceFiles = std::move(result->Files);
    // Example: SelectName "b.jpg" at shown index 3 gives ListArrived(3, true); an empty or absent
    // name gives ListArrived(0, false).
    const int found = result->SelectName.isEmpty() ? -1 : m_shownFiles.IndexOf(result->SelectName);
    emit ListArrived(std::max(found, 0), found >= 0);
    emit ReportHandled();
    return true;
}

void TBrowsingState::ApplyFilters()
{
    // When UseFilter is clear, the shown list becomes a plain copy of the source list.
    TFileFilter(m_filter).FilteredCopy(m_sourceFiles, m_shownFiles, UseFilter.load());
}
