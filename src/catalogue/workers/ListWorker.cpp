/*
 * Drives a list worker on its thread. Execute calls the derived Run, which builds, sorts and
 * filters the list and reports once through post. A failure becomes an error report, or, after the
 * report, an error in the stored-rows channel. Rows written after the report gather in m_stored
 * under m_storedLock. Each batch, and the end, posts a bare TRowsStoredEvent that prompts the
 * target to call TakeStoredRows.
 */
#include "catalogue/workers/ListWorker.h"

#include "catalogue/workers/HandOver.h"

#include <QCoreApplication>

#include <exception>

namespace vimbrel::workers {

ListWorker::ListWorker(QEvent::Type reportType)
    : m_reportType(reportType)
{
}

ListWorker::~ListWorker()
{
    // Execute must have ended before the derived parts go; the base destructor would be too late.
    Stop();
}

void ListWorker::Stop()
{
    Terminate();
    WaitFor();
}

bool ListWorker::SortResults()
{
    TSortObject &sort = Snapshot.Sort;
    sort.Cancel = false;
    // The progress callback turns a termination request into Cancel, so a long sort stops soon
    // after Terminate is called.
    sort.OnProgress = [this](TSortObject &sender) {
        if (Terminated()) {
            sender.Cancel = true;
        }
    };
    sort.SortList(ResultFiles());
    return !Terminated();
}

bool ListWorker::FilterResults()
{
    // The filtered list is built even when UseFilter is off; FilteredCopy then copies every entry.
    TFileFilter(Snapshot.Filter).FilteredCopy(ResultFiles(), m_result->Filtered, Snapshot.UseFilter, [this] {
        return Terminated();
    });
    return !Terminated();
}

void ListWorker::post()
{
    // m_reported is set before m_result is moved into the event, so Execute can tell afterwards
    // that the list has left the worker.
    m_reported = true;
    m_result->SelectName = SelectName;
    auto *event = new TListReportEvent(m_reportType, Ticket, std::move(m_result));
    HandOverRelease(event);
    QCoreApplication::postEvent(Target, event);
}

TStoredRows ListWorker::TakeStoredRows()
{
    std::lock_guard lock(m_storedLock);
    // m_stored is emptied but keeps Done, so a call made after the worker finished still sees
    // Done.
    TStoredRows rows = std::move(m_stored);
    m_stored = {};
    // Done stays said once it was.
    m_stored.Done = rows.Done;
    return rows;
}

void ListWorker::RowsStored(std::vector<TStoredRow> rows)
{
    {
        std::lock_guard lock(m_storedLock);
        if (m_stored.Ids.empty()) {
            m_stored.Ids = std::move(rows);
        } else {
            m_stored.Ids.insert(
                m_stored.Ids.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        }
    }
    if (Target) {
        QCoreApplication::postEvent(Target, new TRowsStoredEvent(Ticket));
    }
}

void ListWorker::storedEnd(const QString &error)
{
    {
        std::lock_guard lock(m_storedLock);
        m_stored.Done = true;
        m_stored.ErrorText = error;
    }
    if (Target) {
        QCoreApplication::postEvent(Target, new TRowsStoredEvent(Ticket));
    }
}

void ListWorker::Report()
{
    if (!Terminated() && Target) {
        post();
    }
}

void ListWorker::Execute()
{
    QString error;
    try {
        Run();
        // After a report, this final storedEnd tells the target that no more rows will come, even
        // when none were written.
        if (m_reported) {
            storedEnd({});
        }
        return;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    if (error.isEmpty()) {
        error = QStringLiteral("Unknown error");
    }
    if (m_reported) {
        // The list is the window's already; only the rows written after it failed.
        storedEnd(error);
        return;
    }
    // A terminated worker, or one without a target, posts nothing, just as on a normal run.
    if (!m_result || Terminated() || !Target) {
        return;
    }
    // The records built so far describe nothing the window can use.
    m_result->Filtered.Clear();
    m_result->Files.Clear();
    m_result->ErrorText = error;
    post();
    // Closes the stored-rows channel as well, so the target waits for no rows after an error
    // report.
    storedEnd({});
}

} // namespace vimbrel::workers
