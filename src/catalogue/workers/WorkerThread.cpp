#include "catalogue/workers/WorkerThread.h"
#include "catalogue/workers/HandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace vimbrel::workers {

// Qt is not built with ThreadSanitizer, so the hand-over of a posted event through Qt's queue is invisible to it;
// these annotations tell it that the posting thread's writes happen before the event is handled.
#if defined(__SANITIZE_THREAD__)
#define VIMBREL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VIMBREL_TSAN 1
#endif
#endif
#ifdef VIMBREL_TSAN
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
void HandOverRelease(void *addr)
{
    __tsan_release(addr);
}
void HandOverAcquire(void *addr)
{
    __tsan_acquire(addr);
}
#else
void HandOverRelease(void *)
{
}
void HandOverAcquire(void *)
{
}
#endif

namespace {

const QEvent::Type kServeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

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
    // Main thread only: a call of this worker is running.
    int serving = 0;

    // Main thread: runs every queued call in order.
    void serve()
    {
        std::unique_lock lock(mutex);
        while (!pending.empty()) {
            PendingCall *p = pending.front();
            pending.pop_front();
            lock.unlock();
            ++serving;
            try {
                p->call();
            } catch (...) {
                p->error = std::current_exception();
            }
            --serving;
            lock.lock();
            // The caller may free p as soon as it sees done, so p is not touched afterwards.
            p->done = true;
            changed.notify_all();
        }
    }
};

// Lives on the main thread; a posted wake-up makes it serve the queued calls. Deleted with the thread
// object, which drops wake-ups still queued for it.
class WorkerThread::Server : public QObject {
public:
    explicit Server(std::shared_ptr<Channel> channel)
        : m_channel(std::move(channel))
    {
    }
    void wake()
    {
        auto *event = new QEvent(kServeEvent);
        HandOverRelease(this);
        QCoreApplication::postEvent(this, event);
    }
    bool event(QEvent *event) override
    {
        HandOverAcquire(this);
        if (event->type() != kServeEvent) {
            return QObject::event(event);
        }
        m_channel->serve();
        return true;
    }

private:
    std::shared_ptr<Channel> m_channel;
};

WorkerThread::WorkerThread()
    : m_channel(std::make_shared<Channel>())
{
    if (QCoreApplication::instance()) {
        m_server = std::make_unique<Server>(m_channel);
    }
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
    if (channel.serving > 0) {
        // The worker waits for the very call that would wait for it: a certain deadlock.
        throw std::logic_error("a worker cannot be waited for from inside its own synchronised call");
    }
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
    if (m_server) {
        m_server->wake();
    }
    std::unique_lock lock(channel.mutex);
    channel.changed.wait(lock, [&] { return pending.done; });
    lock.unlock();
    if (pending.error) {
        std::rethrow_exception(pending.error);
    }
}

} // namespace vimbrel::workers
