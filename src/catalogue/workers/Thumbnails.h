#pragma once

#include "catalogue/ThumbCache.h"
#include "catalogue/workers/ThreadLoading.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <mutex>

namespace vimbrel::workers {

// The 3D view's thumbnails: the cache and the one loader that fills it from a loading queue owned elsewhere.
// The loader starts with this object and ends at Stop or destruction, whichever comes first. Main thread.
class Thumbnails : public QObject {
    Q_OBJECT
public:
    // queue and queueLock outlive this object; capacity: "CashSize".
    Thumbnails(QStringList &queue, std::recursive_mutex &queueLock, int capacity,
        QThread::Priority priority = QThread::NormalPriority, QObject *parent = nullptr);
    // Stops the loader before the cache goes.
    ~Thumbnails() override;

    TCash &Cash() { return m_cash; }
    TThreadLoading &Loader() { return m_loader; }

    // Names were queued: the loader wakes.
    void Wake() { m_loader.Wake(); }
    // Ends the loader and waits for it, serving its calls; the cache stays readable.
    void Stop() { m_loader.Stop(); }

signals:
    // A name was handled (the loader waits meanwhile); the cache holds its entry unless the file is gone or it
    // failed.
    void ThumbnailLoaded(const QString &fileName);
    // Loading a name failed: "TCash.SetBitmapToCash(<name>): <reason>".
    void ErrorOccurred(const QString &message);

private:
    TCash m_cash;
    TThreadLoading m_loader;
};

} // namespace vimbrel::workers
