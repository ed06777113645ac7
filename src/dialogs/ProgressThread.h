#pragma once

#include "catalogue/workers/WorkerThread.h"

#include <QString>

#include <functional>

// A job of the progress dialog: it asks stop() between units of work and returns soon after it answers true,
// and hands its percentage to progress(), which returns once the window shows it. Runs on the worker thread.
using TProgressJob = std::function<void(const std::function<bool()> &stop, const std::function<void(int)> &progress)>;

// What the job thread asks of its window; both run on the main thread while the thread waits.
class IProgressHost {
public:
    virtual ~IProgressHost() = default;
    virtual void SetProgress(int percent) = 0;
    // The last call: the job has returned (or thrown; error then says what).
    virtual void OnThreadTerminate(const QString &error) = 0;
};

// Runs one job and reports its percentages and its end to the host. The stop query answers Terminated().
class TProgressThread : public vimbrel::workers::WorkerThread {
public:
    TProgressThread(IProgressHost &host, TProgressJob job);
    ~TProgressThread() override;

    // Main thread: the end is no longer reported (a cancelling window waits for the thread itself).
    void DropTerminateEvent() { m_reportEnd = false; }
    // Main thread, after WaitFor: what the job threw; empty when it returned.
    const QString &Error() const { return m_error; }

protected:
    void Execute() override;

private:
    IProgressHost &m_host;
    TProgressJob m_job;
    int m_lastProgress = 0;
    QString m_error;
    // Read and written on the main thread only (the end report runs there).
    bool m_reportEnd = true;
};
