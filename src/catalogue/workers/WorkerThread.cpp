#include "catalogue/workers/WorkerThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace vimbrel::workers {

namespace {

struct PendingCall {
    std::function<void()> call;
    std::exception_ptr error;
    bool done = false;
};

} // namespace

// Shared by the thread object, the running thread and the calls posted to the main thread, so that a posted
// call arriving after the object is gone finds nothing to do.
struct WorkerThread::Channel {
    std::mutex mutex;
    // Signalled when a call is queued, a call has run, or Execute has returned.
    std::condition_variable changed;
    std::deque<PendingCall *> pending;
    bool finished = false;
    std::thread::id mainThread = std::this_thread::get_id();

    // Main thread: runs every queued call in order.
    void serve()
    {
        std::unique_lock lock(mutex);
        while (!pending.empty()) {
            PendingCall *p = pending.front();
            pending.pop_front();
            lock.unlock();
            try {
                p->call();
            } catch (...) {
                p->error = std::current_exception();
            }
            lock.lock();
            // The caller may free p as soon as it sees done, so p is not touched afterwards.
            p->done = true;
            changed.notify_all();
        }
    }
};

WorkerThread::WorkerThread()
    : m_channel(std::make_shared<Channel>())
{
}

WorkerThread::~WorkerThread()
{
    Terminate();
    WaitFor();
}

void WorkerThread::Start()
{
    if (m_thread.joinable()) {
        return;
    }
    m_thread = std::thread([this, channel = m_channel] {
        try {
            Execute();
        } catch (...) {
            m_uncaught = std::current_exception();
        }
        {
            std::lock_guard lock(channel->mutex);
            channel->finished = true;
        }
        channel->changed.notify_all();
    });
}

void WorkerThread::Terminate()
{
    m_terminated.store(true, std::memory_order_release);
}

bool WorkerThread::Finished() const
{
    std::lock_guard lock(m_channel->mutex);
    return m_channel->finished;
}

void WorkerThread::WaitFor()
{
    if (!m_thread.joinable()) {
        return;
    }
    Channel &channel = *m_channel;
    std::unique_lock lock(channel.mutex);
    for (;;) {
        channel.changed.wait(lock, [&] { return channel.finished || !channel.pending.empty(); });
        if (!channel.pending.empty()) {
            lock.unlock();
            channel.serve();
            lock.lock();
            continue;
        }
        break;
    }
    lock.unlock();
    m_thread.join();
}

void WorkerThread::Synchronize(std::function<void()> call)
{
    Channel &channel = *m_channel;
    if (std::this_thread::get_id() == channel.mainThread) {
        call();
        return;
    }
    PendingCall pending { std::move(call), nullptr, false };
    {
        std::lock_guard lock(channel.mutex);
        channel.pending.push_back(&pending);
    }
    channel.changed.notify_all();
    // Whichever comes first serves the call: the main thread's event loop, or a WaitFor in progress.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        std::weak_ptr<Channel> weak = m_channel;
        QMetaObject::invokeMethod(
            app,
            [weak] {
                if (auto alive = weak.lock()) {
                    alive->serve();
                }
            },
            Qt::QueuedConnection);
    }
    std::unique_lock lock(channel.mutex);
    channel.changed.wait(lock, [&] { return pending.done; });
    lock.unlock();
    if (pending.error) {
        std::rethrow_exception(pending.error);
    }
}

} // namespace vimbrel::workers
