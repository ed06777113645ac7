#include "catalogue/workers/ListWorker.h"

#include "catalogue/BaseFunc.h"

#include "catalogue/workers/SortObject.h"
#include "platform/db/Query.h"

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
    FilteredFiles.Clear();
}

void ListWorker::Stop()
{
    Terminate();
    if (Reported.load()) {
        Discarded.store(true);
    }
    WaitFor();
}

void ListWorker::StartReplacing(std::unique_ptr<ListWorker> &slot, std::unique_ptr<ListWorker> next)
{
    if (slot) {
        slot->Stop();
        slot.reset();
    }
    slot = std::move(next);
    if (slot) {
        slot->Start();
    }
}

bool ListWorker::TakeResults(TImageFileList &source, TImageFileList &shown)
{
    if (Stale() || Failed()) {
        return false;
    }
    shown.Reserve(shown.Count() + FilteredFiles.Count());
    for (const auto &entry : FilteredFiles) {
        shown.Add(entry.Path, entry.Info);
    }
    FilteredFiles.Clear();
    source.Reserve(source.Count() + ResultFiles.Count());
    for (auto &entry : ResultFiles.TakeAll()) {
        source.Add(entry.Path, entry.Info);
    }
    return true;
}

void ListWorker::ReadFilesRow(const vimbrel::db::Query &query, TImageFileInfo *record)
{
    record->RowSpacing = 2.0;
    ReadFileRow(query, record);
}

bool ListWorker::SortResults()
{
    TSortObject sort;
    Synchronize([&] {
        if (SortSource) {
            sort.Assign(*SortSource);
        }
    });
    sort.Cancel = false;
    sort.OnProgress = [this](TSortObject &sender) {
        if (Terminated()) {
            sender.Cancel = true;
        }
    };
    sort.SortList(ResultFiles);
    return !Terminated();
}

bool ListWorker::FilterResults()
{
    TFilterSettings state;
    Synchronize([&] {
        if (UseFilter.load() && FilterSource) {
            state = FilterSource();
        }
    });
    FilterState = state;
    FilteredFiles.Clear();
    FilteredFiles.Reserve(ResultFiles.Count());
    for (const auto &entry : ResultFiles) {
        FilteredFiles.Add(entry.Path, entry.Info);
    }
    if (UseFilter.load()) {
        TFileFilter(std::move(state)).Apply(FilteredFiles, [this] { return Terminated(); });
    }
    return !Terminated();
}

void ListWorker::send()
{
    Reported.store(true);
    Synchronize([this] {
        // Checked on the main thread, where Stop sets the flags: a stopped worker's report never arrives.
        if (Stale()) {
            return;
        }
        if (QObject *target = TargetWindow.data()) {
            TWorkerReportEvent event(m_reportType, this);
            QCoreApplication::sendEvent(target, &event);
        }
    });
}

void ListWorker::Report()
{
    if (!Terminated()) {
        send();
    }
}

void ListWorker::Execute()
{
    try {
        Run();
        return;
    } catch (const std::exception &error) {
        m_errorText = QString::fromUtf8(error.what());
    } catch (...) {
        m_errorText = QStringLiteral("Unknown error");
    }
    if (m_errorText.isEmpty()) {
        m_errorText = QStringLiteral("Unknown error");
    }
    // The records built so far describe nothing the window can use.
    FilteredFiles.Clear();
    ResultFiles.Clear();
    if (!Reported.load() && !Terminated()) {
        send();
    }
}

} // namespace vimbrel::workers
