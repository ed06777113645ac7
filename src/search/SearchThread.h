#pragma once

#include "catalogue/workers/WorkerThread.h"
#include "search/SearchEngine.h"

#include <QString>

#include <mutex>

// What the search thread asks of its window; both run on the main thread while the thread waits.
class ISearchHost {
public:
    virtual ~ISearchHost() = default;
    virtual void SearchProgress(const TSearchProgress &progress) = 0;
    // The last call: the search has ended, stopped or failed.
    virtual void SearchEnded() = 0;
};

// Runs one search on its own thread: Terminate asks it to stop at its next folder or album. Progress and the end
// reach the host through synchronised calls.
class TSearchThread : public vimbrel::workers::WorkerThread {
public:
    // cacheLock: the thumbnail work's lock, held while a picture's size is read; may be null.
    TSearchThread(ISearchHost &host, TSearchRequest request, std::recursive_mutex *cacheLock);
    ~TSearchThread() override;

    // Main thread, after WaitFor: what was found (also when stopped or failed), and why it failed (empty when not).
    TImageFileList TakeResults() { return std::move(m_engine.SearchResults()); }
    const QString &Error() const { return m_error; }

protected:
    void Execute() override;

private:
    ISearchHost &m_host;
    TSearchEngine m_engine;
    QString m_error;
};
