/*
 * Decodes thumbnails on a pool of threads that the queue starts itself and hands the results back
 * to the queue's own thread. setWanted fills a shared request list, and startThreads adds threads
 * up to the allowed count while requests are waiting. Each thread moves a request into inFlight,
 * decodes it with the mutex released, and pushes a result. It posts at most one deliver call until
 * that call runs; deliver drains every result, clears those ids from inFlight and emits decoded
 * for each. All hand-over between the owner and the threads goes through Shared's mutex and its
 * two condition variables.
 */
#include "platform/imaging/views/ThumbnailLoadQueue.h"

#include "platform/imaging/Imaging.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace vimbrel::imaging {

QImage decodeThumbnailFile(const QString &path, const QSize &box)
{
    // The loader is given the longer side of the box, and fitThumbnail then fits the result into
    // the box itself, with the full size that loadThumbnail reports through fullSize. For a
    // 160x120 box the edge is 160. An empty box asks for 1 rather than 0.
    const int edge = std::max(box.width(), box.height());
    QSize fullSize;
    return fitThumbnail(loadThumbnail(path, std::max(1, edge), &fullSize), box, fullSize);
}

// Each pool thread keeps its own shared_ptr copy of this state, so the state stays valid for as
// long as any thread still holds it.
struct ThumbnailLoadQueue::Shared {
    struct Result {
        quint64 id;
        QImage image;
        QSize box;
    };

    std::mutex mutex;
    std::condition_variable work; // something queued, or stopping
    std::condition_variable idle; // a decode ended
    std::deque<Request> queue;
    std::deque<Result> results;
    // Ids being decoded or whose result waits for the owner.
    std::unordered_set<quint64> inFlight;
    ThumbnailDecoder decoder = decodeThumbnailFile;
    std::function<void()> idleTask;
    int threads = 2; // decodes allowed at once
    // Decodes running right now; the wait predicate keeps it at or below threads.
    int decoding = 0;
    // Set while a deliver call is posted and has not yet run, so a burst of results wakes the
    // owner only once.
    bool wakePosted = false;
    bool stopping = false;
    std::vector<std::thread> pool;
};

ThumbnailLoadQueue::ThumbnailLoadQueue(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    // For example, 8 ideal threads give 7, clamped to 6, and a single ideal thread gives 0, raised
    // to 1.
    m_shared->threads = std::clamp(QThread::idealThreadCount() - 1, 1, 6);
}

// Clearing the queue means no thread starts another decode. A thread that is mid-decode still
// pushes its result, then sees stopping on its next wait and returns, and join waits for that.
ThumbnailLoadQueue::~ThumbnailLoadQueue()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->queue.clear();
        m_shared->stopping = true;
    }
    m_shared->work.notify_all();
    for (std::thread &thread : m_shared->pool) {
        thread.join();
    }
}

void ThumbnailLoadQueue::setDecoder(ThumbnailDecoder decoder)
{
    std::lock_guard lock(m_shared->mutex);
    // Passing an empty function restores the default file decoder.
    m_shared->decoder = decoder ? std::move(decoder) : ThumbnailDecoder(decodeThumbnailFile);
}

void ThumbnailLoadQueue::setIdleTask(std::function<void()> task)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->idleTask = std::move(task);
}

void ThumbnailLoadQueue::setThreadCount(int count)
{
    {
        std::lock_guard lock(m_shared->mutex);
        // A lower count does not end existing threads; the wait predicate only lets that many
        // decode at once.
        m_shared->threads = std::max(1, count);
    }
    startThreads();
    m_shared->work.notify_all();
}

int ThumbnailLoadQueue::threadCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->threads;
}

void ThumbnailLoadQueue::setWanted(std::vector<Request> wanted)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->queue.clear();
        for (auto &request : wanted) {
            // This skips ids whose decode is running or whose result has not reached deliver yet,
            // so one id is never decoded by two threads at the same time.
            if (!m_shared->inFlight.count(request.id)) {
                m_shared->queue.push_back(std::move(request));
            }
        }
    }
    startThreads();
    m_shared->work.notify_all();
}

// Decodes already running are not affected and still deliver their results.
void ThumbnailLoadQueue::clear()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->queue.clear();
}

int ThumbnailLoadQueue::queuedCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return int(m_shared->queue.size());
}

int ThumbnailLoadQueue::inFlightCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return int(m_shared->inFlight.size());
}

void ThumbnailLoadQueue::waitForIdle()
{
    std::unique_lock lock(m_shared->mutex);
    // This is woken by the idle notification after every decode. Results may still be waiting for
    // deliver when it returns.
    m_shared->idle.wait(lock, [this] { return m_shared->queue.empty() && m_shared->decoding == 0; });
}

void ThumbnailLoadQueue::startThreads()
{
    // Threads are made as work first needs them and live as long as the queue; idle ones wait on `work`.
    std::lock_guard lock(m_shared->mutex);
    // Threads are added only while requests are waiting, so an empty wanted list starts none.
    while (int(m_shared->pool.size()) < m_shared->threads && !m_shared->queue.empty()) {
        std::shared_ptr<Shared> shared = m_shared;
        ThumbnailLoadQueue *receiver = this;
        m_shared->pool.emplace_back([shared, receiver] {
            // The lock is held for the whole loop except around the decode and the idle task.
            std::unique_lock hold(shared->mutex);
            for (;;) {
                if (shared->queue.empty() && !shared->stopping) {
                    // Nothing to do for now: what this thread kept for reading files goes back to the system.
                    hold.unlock();
                    releaseThreadBuffers();
                    hold.lock();
                }
                shared->work.wait(hold,
                    [&] { return shared->stopping || (!shared->queue.empty() && shared->decoding < shared->threads); });
                if (shared->stopping) {
                    return;
                }
                Request request = std::move(shared->queue.front());
                shared->queue.pop_front();
                // The id is marked in flight before the lock is released, so a setWanted call made
                // during the decode does not queue it again.
                shared->inFlight.insert(request.id);
                ++shared->decoding;
                // The decoder is copied under the lock, so a setDecoder call during the decode
                // does not change the function being run.
                const ThumbnailDecoder decoder = shared->decoder;
                hold.unlock();
                QImage image;
                try {
                    image = decoder(request.path, request.box);
                } catch (...) {
                    // A decoder that throws counts as an unreadable file; the thread must survive it.
                    image = QImage();
                }
                hold.lock();
                // The box travels back with the result, so the owner knows what size the image was
                // made for.
                shared->results.push_back({ request.id, std::move(image), request.box });
                if (!shared->wakePosted) {
                    // The receiver outlives the threads (its destructor joins them); the call carries no data.
                    shared->wakePosted = true;
                    QMetaObject::invokeMethod(receiver, &ThumbnailLoadQueue::deliver, Qt::QueuedConnection);
                }
                // A decoding count of 1 means this is the last decode running. The idle task runs
                // before decoding is lowered, so waitForIdle cannot return while the task is still
                // working.
                if (shared->queue.empty() && shared->decoding == 1 && shared->idleTask) {
                    const std::function<void()> task = shared->idleTask;
                    hold.unlock();
                    try {
                        task();
                    } catch (...) {
                        // Nobody to tell on this thread; the task's work is done again next time.
                    }
                    hold.lock();
                }
                --shared->decoding;
                shared->idle.notify_all();
                // A thread blocked because decoding had reached threads may now take the next
                // request.
                shared->work.notify_one();
            }
        });
    }
}

// The batch is swapped out and inFlight is cleared under the lock. The signals are emitted after
// the lock is released, so a slot can call setWanted, which takes the same non-recursive mutex,
// without deadlocking.
void ThumbnailLoadQueue::deliver()
{
    std::deque<Shared::Result> results;
    {
        std::lock_guard lock(m_shared->mutex);
        results.swap(m_shared->results);
        m_shared->wakePosted = false;
        for (const Shared::Result &result : results) {
            m_shared->inFlight.erase(result.id);
        }
    }
    for (const Shared::Result &result : results) {
        emit decoded(result.id, result.image, result.box);
    }
}

} // namespace vimbrel::imaging
