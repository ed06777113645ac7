#include "platform/imaging/views/ThumbnailLoadQueue.h"

#include "platform/imaging/Imaging.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace vimbrel::imaging {

QImage decodeThumbnailFile(const QString &path, const QSize &box)
{
    const int edge = std::max(box.width(), box.height());
    QImage image = loadThumbnail(path, std::max(1, edge));
    if (image.isNull()) {
        return {};
    }
    if (box.isValid() && (image.width() > box.width() || image.height() > box.height())) {
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The formats the raster painter draws fastest.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

struct ThumbnailLoadQueue::Shared {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Request> queue;
    // Ids being decoded or whose result is on its way to the owner's thread.
    std::unordered_set<quint64> inFlight;
    ThumbnailDecoder decoder = decodeThumbnailFile;
    int threads = 2;
    int running = 0;
};

ThumbnailLoadQueue::ThumbnailLoadQueue(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_pool(new QThreadPool(this))
{
    const int ideal = QThread::idealThreadCount();
    m_shared->threads = std::clamp(ideal - 1, 1, 6);
    m_pool->setMaxThreadCount(m_shared->threads);
}

ThumbnailLoadQueue::~ThumbnailLoadQueue()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->queue.clear();
    }
    m_pool->waitForDone();
}

void ThumbnailLoadQueue::setDecoder(ThumbnailDecoder decoder)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->decoder = decoder ? std::move(decoder) : ThumbnailDecoder(decodeThumbnailFile);
}

void ThumbnailLoadQueue::setThreadCount(int count)
{
    count = std::max(1, count);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->threads = count;
    }
    m_pool->setMaxThreadCount(count);
    startRunners();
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
            if (!m_shared->inFlight.count(request.id)) {
                m_shared->queue.push_back(std::move(request));
            }
        }
    }
    startRunners();
}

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
    m_shared->idle.wait(lock, [this] { return m_shared->queue.empty() && m_shared->running == 0; });
}

void ThumbnailLoadQueue::startRunners()
{
    std::lock_guard lock(m_shared->mutex);
    while (m_shared->running < m_shared->threads && size_t(m_shared->running) < m_shared->queue.size()) {
        ++m_shared->running;
        std::shared_ptr<Shared> shared = m_shared;
        ThumbnailLoadQueue *receiver = this;
        m_pool->start([shared, receiver] {
            for (;;) {
                Request request;
                ThumbnailDecoder decoder;
                {
                    std::lock_guard inner(shared->mutex);
                    if (shared->queue.empty()) {
                        --shared->running;
                        shared->idle.notify_all();
                        return;
                    }
                    request = std::move(shared->queue.front());
                    shared->queue.pop_front();
                    shared->inFlight.insert(request.id);
                    decoder = shared->decoder;
                }
                QImage image;
                try {
                    image = decoder(request.path, request.box);
                } catch (...) {
                    // A decoder that throws counts as an unreadable file; the pool thread must survive it.
                    image = QImage();
                }
                const quint64 id = request.id;
                const QSize box = request.box;
                // The receiver outlives every runner (its destructor waits for the pool), and events posted to
                // it are dropped when it is destroyed.
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver, shared, id, image, box] {
                        {
                            std::lock_guard inner(shared->mutex);
                            shared->inFlight.erase(id);
                        }
                        emit receiver->decoded(id, image, box);
                    },
                    Qt::QueuedConnection);
            }
        });
    }
}

} // namespace vimbrel::imaging
