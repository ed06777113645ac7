/*
 * Runs the job on the worker thread with a stop query on Terminated() and a progress callback
 * forwarded to the host through Synchronize; a throw becomes error text, and the end report comes
 * last unless dropped.
 */
#include "dialogs/ProgressThread.h"

#include "core/ExceptionText.h"

#include <exception>

TProgressThread::TProgressThread(IProgressHost &host, TProgressJob job)
    : m_host(host)
    , m_job(std::move(job))
{
}

TProgressThread::~TProgressThread()
{
    Terminate();
    WaitFor();
}

void TProgressThread::Execute()
{
    if (m_job) {
        try {
            m_job([this] { return Terminated(); },
                [this](int percent) {
                    m_lastProgress = percent;
                    Synchronize([this, percent] { m_host.SetProgress(percent); });
                });
        } catch (...) {
            m_error = ExceptionText(std::current_exception());
        }
    }
    // Reached after a throw too, so the host hears of every end it still wants.
    Synchronize([this] {
        if (m_reportEnd) {
            m_host.OnThreadTerminate(m_error);
        }
    });
}
