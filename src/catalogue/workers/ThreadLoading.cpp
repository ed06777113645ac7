#include "catalogue/workers/ThreadLoading.h"

#include "catalogue/ThumbCache.h"

#include <sys/resource.h>
#include <unistd.h>

TThreadLoading::TThreadLoading(TCash &cash, QStringList &queue, std::recursive_mutex &queueLock, QObject *parent)
    : QObject(parent)
    , m_cash(cash)
    , m_queue(queue)
    , m_queueLock(queueLock)
{
}

TThreadLoading::~TThreadLoading()
{
    Stop();
}

void TThreadLoading::Wake()
{
    // The waiter tests the queue under the queue lock, which the queueing side held while it added: notifying
    // after the lock was released loses nothing.
    m_queued.notify_all();
}

void TThreadLoading::Stop()
{
    {
        std::lock_guard lock(m_queueLock);
        Terminate();
    }
    m_queued.notify_all();
    WaitFor();
}

bool TThreadLoading::nextName(QString &name)
{
    std::unique_lock lock(m_queueLock);
    m_queued.wait(lock, [this] { return Terminated() || !m_queue.isEmpty(); });
    if (Terminated()) {
        return false;
    }
    name = m_queue.first();
    return true;
}

void TThreadLoading::applyPriority()
{
    // Linux schedules threads by their nice value; raising it back needs no privilege, lowering it below the
    // process's does.
    int step = 0;
    switch (m_priority) {
    case QThread::IdlePriority:
    case QThread::LowestPriority:
        step = 10;
        break;
    case QThread::LowPriority:
        step = 5;
        break;
    case QThread::HighPriority:
        step = -5;
        break;
    case QThread::HighestPriority:
    case QThread::TimeCriticalPriority:
        step = -10;
        break;
    default:
        return;
    }
    const id_t thread = id_t(gettid());
    const int current = getpriority(PRIO_PROCESS, thread);
    setpriority(PRIO_PROCESS, thread, current + step);
}

void TThreadLoading::Execute()
{
    applyPriority();
    for (;;) {
        QString name;
        if (!nextName(name)) {
            break;
        }
        QStringList errors;
        if (!name.isEmpty()) {
            try {
                m_cash.SetBitmapToCash(name);
            } catch (const std::exception &e) {
                errors.append(QString::fromUtf8(e.what()));
            } catch (...) {
                errors.append(QStringLiteral("TCash.SetBitmapToCash(%1): unknown error").arg(name));
            }
        }
        bool idle = false;
        {
            std::lock_guard lock(m_queueLock);
            // The queue may have been cleared or reordered meanwhile.
            const int index = m_queue.indexOf(name);
            if (index >= 0) {
                m_queue.removeAt(index);
            }
            idle = m_queue.isEmpty();
        }
        // Made thumbnails reach the catalogue in batches, and before the loader waits or ends.
        if (idle || Terminated() || m_cash.PendingThumbs() >= kStoreBatch) {
            errors.append(m_cash.StoreThumbs());
        }
        if (idle) {
            m_cash.ForgetFolders();
        }
        m_lastLoaded = name;
        if (Terminated()) {
            break;
        }
        Synchronize([this, &errors, &name] {
            for (const QString &error : errors) {
                emit ErrorOccurred(error);
            }
            emit Loaded(name);
        });
    }
    // Nobody is told any more; what cannot be written is made again next time.
    m_cash.StoreThumbs();
}
