#pragma once

#include <mutex>

// The catalogue lock: serialises every statement on the shared connection and its queries, from setting the
// SQL text until the last value of the result has been read. Re-entrant; taken after CacheLock and before
// CacheListLock where they nest.
extern std::recursive_mutex DatabaseLock;

namespace vimbrel::db {
using DatabaseLockGuard = std::lock_guard<std::recursive_mutex>;
} // namespace vimbrel::db
