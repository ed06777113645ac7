#pragma once

#include "catalogue/workers/WorkerThread.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <mutex>

class TCash;

// Fills the thumbnail cache in the background from the front of a loading queue that others fill and reorder:
// takes the first name without removing it, loads it into the cache with no queue lock held, drops it from the
// queue when it is still there, and reports it by a synchronised call on the main thread. The thumbnails it made
// are written to the catalogue every kStoreBatch names and whenever the queue runs empty or it ends. It waits on
// a condition variable while the queue is empty; whoever queues wakes it. A name that fails is reported with the
// cache's message and the loader goes on with the next one. Made and stopped on the main thread, which must serve
// its synchronised calls (its event loop, or Stop).
class TThreadLoading : public QObject, public vimbrel::workers::WorkerThread {
    Q_OBJECT
public:
    // cash, queue and queueLock outlive the loader; every access to queue holds queueLock, taken alone.
    TThreadLoading(TCash &cash, QStringList &queue, std::recursive_mutex &queueLock, QObject *parent = nullptr);
    // Stops the loader.
    ~TThreadLoading() override;

    TCash &Cash() const { return m_cash; }
    // The name handled last; read on the main thread inside Loaded.
    const QString &LastLoaded() const { return m_lastLoaded; }

    // Main thread, before Start: the thread's scheduling priority (a lower one is always granted; a higher one
    // only where the system allows it).
    void SetPriority(QThread::Priority priority) { m_priority = priority; }

    // Any thread: names were queued.
    void Wake();
    // Main thread: asks the loader to end (under the queue lock, so it cannot miss it), wakes it and waits until it
    // has ended, serving its synchronised calls meanwhile. The name at hand is finished first, not reported.
    void Stop();

signals:
    // Main thread, while the loader waits: a name was handled; the cache holds its entry unless the file is gone
    // or loading it failed.
    void Loaded(const QString &fileName);
    // Main thread, before the name's Loaded: loading it, or writing a thumbnail made earlier, failed (the cache's
    // message).
    void ErrorOccurred(const QString &message);

protected:
    void Execute() override;

private:
    // Loader thread: waits for the queue's first name; false once told to end.
    bool nextName(QString &name);
    void applyPriority();

    TCash &m_cash;
    QStringList &m_queue;
    std::recursive_mutex &m_queueLock;
    std::condition_variable_any m_queued;
    QThread::Priority m_priority = QThread::NormalPriority;
    QString m_lastLoaded;
};
