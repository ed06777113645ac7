/*
 * Turns a catalogue query into the shown list by stopping any running worker through the browsing
 * state, emptying the lists and starting a database request.
 */
#include "mainwindow/browse/DbRequestSource.h"

#include "catalogue/workers/ThreadDatabaseRequest.h"
#include "mainwindow/browse/BrowsingState.h"

void TDbRequestSource::StartDbRequest(const TFilesQuery &query)
{
    m_state.StopWorker();
    m_state.ClearList(true);
    auto request = std::make_unique<TThreadDatabaseRequest>();
    request->SQLText = query;
    m_state.StartWorker(std::move(request));
}

void TDbRequestSource::StopDbRequest()
{
    if (IsShown()) {
        m_state.StopWorker();
    }
}
