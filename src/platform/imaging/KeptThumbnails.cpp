/*
 * An in-memory least-recently-used cache of thumbnails, guarded by one mutex. m_slots holds the
 * entries with the most recently used first, and m_byPath maps each path to its slot's list
 * iterator. find checks the whole key, so a changed size, modification time or edge is a miss, and
 * moves a hit to the front. insert replaces any slot for the same path, puts the new one at the
 * front, then drops slots from the back until the total fits the budget.
 */
#include "platform/imaging/KeptThumbnails.h"

#include <QFile>

#include <sys/stat.h>

namespace vimbrel::imaging {

KeptThumbnails::KeptThumbnails(std::int64_t budgetBytes)
    : m_budget(budgetBytes)
{
}

bool KeptThumbnails::keyOf(const QString &path, int edge, Key &key)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    key.path = path;
    key.fileSize = std::int64_t(info.st_size);
    // Seconds and nanoseconds are joined into one count, so tv_sec 1 with tv_nsec 5 gives
    // 1000000005.
    key.modified = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    key.edge = edge;
    return true;
}

QImage KeptThumbnails::find(const Key &key)
{
    std::lock_guard lock(m_lock);
    const auto found = m_byPath.constFind(key.path);
    if (found == m_byPath.cend() || !(found.value()->key == key)) {
        return {};
    }
    // splice moves the node without copying it, so the iterators stored in m_byPath stay valid.
    m_slots.splice(m_slots.begin(), m_slots, found.value());
    return m_slots.front().image;
}

void KeptThumbnails::insert(const Key &key, const QImage &thumbnail)
{
    // A thumbnail larger than the whole budget would evict every other entry and then itself, so
    // it is not kept.
    if (thumbnail.isNull() || thumbnail.sizeInBytes() > m_budget) {
        return;
    }
    std::lock_guard lock(m_lock);
    if (const auto found = m_byPath.constFind(key.path); found != m_byPath.cend()) {
        m_bytes -= found.value()->image.sizeInBytes();
        m_slots.erase(found.value());
        m_byPath.erase(found);
    }
    m_slots.push_front({ key, thumbnail });
    m_byPath.insert(key.path, m_slots.begin());
    m_bytes += thumbnail.sizeInBytes();
    while (m_bytes > m_budget && !m_slots.empty()) {
        m_bytes -= m_slots.back().image.sizeInBytes();
        m_byPath.remove(m_slots.back().key.path);
        m_slots.pop_back();
    }
}

void KeptThumbnails::clear()
{
    std::lock_guard lock(m_lock);
    m_slots.clear();
    m_byPath.clear();
    m_bytes = 0;
}

std::int64_t KeptThumbnails::bytes() const
{
    std::lock_guard lock(m_lock);
    return m_bytes;
}

int KeptThumbnails::count() const
{
    std::lock_guard lock(m_lock);
    return int(m_slots.size());
}

} // namespace vimbrel::imaging
