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
    TFileFilter(Snapshot.Filter).FilteredCopy(ResultFiles(), m_result->Filtered, Snapshot.UseFilter, [this] {
        return Terminated();
    });
    return !Terminated();
}

void ListWorker::post()
{
    m_result->SelectName = SelectName;
    auto *event = new TListReportEvent(m_reportType, Ticket, std::move(m_result));
    HandOverRelease(event);
    QCoreApplication::postEvent(Target, event);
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
        return;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    if (error.isEmpty()) {
        error = QStringLiteral("Unknown error");
    }
    if (!m_result || Terminated() || !Target) {
        return;
    }
    // The records built so far describe nothing the window can use.
    m_result->Filtered.Clear();
    m_result->Files.Clear();
    m_result->ErrorText = error;
    post();
}

} // namespace vimbrel::workers
