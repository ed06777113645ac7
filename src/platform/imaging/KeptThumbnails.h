#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <list>
#include <mutex>

namespace vimbrel::imaging {

// Thumbnails kept in memory across list changes, keyed by the file's path, size and modification time and the
// edge they were made for, so a changed file is never served from here. Holds at most a byte budget; the least
// recently used go first. Any thread.
class KeptThumbnails {
public:
    struct Key {
        QString path;
        std::int64_t fileSize = 0;
        std::int64_t modified = 0; // nanoseconds since the epoch
        int edge = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };

    explicit KeptThumbnails(std::int64_t budgetBytes = kDefaultBudget);

    // The file's key as it is on disk now; false when it cannot be read (gone).
    static bool keyOf(const QString &path, int edge, Key &key);

    // The kept thumbnail, or a null image.
    QImage find(const Key &key);
    void insert(const Key &key, const QImage &thumbnail);
    void clear();
    std::int64_t bytes() const;
    int count() const;

    static constexpr std::int64_t kDefaultBudget = 32 * 1024 * 1024;

private:
    struct Slot {
        Key key;
        QImage image;
    };

    mutable std::mutex m_lock;
    std::list<Slot> m_slots; // most recently used first
    QHash<QString, std::list<Slot>::iterator> m_byPath; // one thumbnail per path: a newer one replaces it
    std::int64_t m_budget;
    std::int64_t m_bytes = 0;
};

} // namespace vimbrel::imaging
