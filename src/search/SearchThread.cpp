/*
 * Runs a TSearchEngine on the worker thread and hands each progress report to the host on the main
 * thread. It ends with SearchEnded, even after an error.
 */
#include "search/SearchThread.h"

#include "core/ExceptionText.h"

#include <exception>

TSearchThread::TSearchThread(ISearchHost &host, TSearchRequest request, std::recursive_mutex *cacheLock)
    : m_host(host)
    , m_engine(std::move(request), cacheLock)
{
}

TSearchThread::~TSearchThread()
{
    // Waiting keeps the engine alive until Execute returns.
    Terminate();
    WaitFor();
}

void TSearchThread::Execute()
{
    try {
        m_engine.Run([this] { return Terminated(); },
            [this](const TSearchProgress &progress) {
                Synchronize([this, &progress] { m_host.SearchProgress(progress); });
            });
    } catch (...) {
        m_error = ExceptionText(std::current_exception());
    }
    Synchronize([this] { m_host.SearchEnded(); });
}
