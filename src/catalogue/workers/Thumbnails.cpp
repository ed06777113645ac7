/*
 * Sizes the cache, forwards the loader's two signals as this object's own and starts the loader;
 * destruction stops it.
 */
#include "catalogue/workers/Thumbnails.h"

namespace vimbrel::workers {

Thumbnails::Thumbnails(
    QStringList &queue, std::recursive_mutex &queueLock, int capacity, QThread::Priority priority, QObject *parent)
    : QObject(parent)
    , m_loader(m_cash, queue, queueLock)
{
    m_cash.SetCapacity(capacity);
    connect(&m_loader, &TThreadLoading::Loaded, this, &Thumbnails::ThumbnailLoaded);
    connect(&m_loader, &TThreadLoading::ErrorOccurred, this, &Thumbnails::ErrorOccurred);
    m_loader.SetPriority(priority);
    // Connected and prioritised before Start, so no early report is missed.
    m_loader.Start();
}

Thumbnails::~Thumbnails()
{
    m_loader.Stop();
}

} // namespace vimbrel::workers
