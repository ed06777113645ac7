/*
 * Counts the bytes that large thumbnail decodes hold, all under one mutex. acquire blocks on a
 * condition variable until the bytes fit under the limit or nothing is held, then returns a Ticket
 * that gives them back in its destructor or when it is assigned over. Each release wakes all
 * waiters, and the release that brings the count to zero also hands the C library's freed memory
 * back to the system.
 */
#include "platform/imaging/DecodeBudget.h"

#include <algorithm>
#include <malloc.h>
#include <utility>

namespace vimbrel::imaging {

DecodeBudget &DecodeBudget::instance()
{
    static DecodeBudget budget;
    return budget;
}

void DecodeBudget::setLimit(std::int64_t bytes)
{
    {
        std::lock_guard lock(m_lock);
        // At least 1, so a zero or negative limit still lets decodes through one at a time;
        // waiters are woken to test against the new limit.
        m_limit = std::max<std::int64_t>(bytes, 1);
    }
    m_freed.notify_all();
}

std::int64_t DecodeBudget::limit() const
{
    std::lock_guard lock(m_lock);
    return m_limit;
}

std::int64_t DecodeBudget::held() const
{
    std::lock_guard lock(m_lock);
    return m_held;
}

std::int64_t DecodeBudget::peakHeld() const
{
    std::lock_guard lock(m_lock);
    return m_peak;
}

void DecodeBudget::resetPeak()
{
    std::lock_guard lock(m_lock);
    m_peak = m_held;
}

DecodeBudget::Ticket DecodeBudget::acquire(std::int64_t bytes)
{
    // Below kSmallDecode the returned ticket has no owner, so nothing is counted and its
    // destructor releases nothing.
    if (bytes < kSmallDecode) {
        return {};
    }
    std::unique_lock lock(m_lock);
    // The m_held == 0 test lets a request larger than the whole limit run, but only alone.
    m_freed.wait(lock, [&] { return m_held == 0 || m_held + bytes <= m_limit; });
    m_held += bytes;
    m_peak = std::max(m_peak, m_held);
    return Ticket(this, bytes);
}

void DecodeBudget::release(std::int64_t bytes)
{
    bool last = false;
    {
        std::lock_guard lock(m_lock);
        m_held -= bytes;
        last = m_held == 0;
    }
    m_freed.notify_all();
    if (last) {
        // The C library keeps freed decoder buffers in its per-thread arenas; nothing big runs now to reuse them.
        malloc_trim(0);
    }
}

DecodeBudget::Ticket::Ticket(DecodeBudget *owner, std::int64_t bytes)
    : m_owner(owner)
    , m_bytes(bytes)
{
}

// The moved-from ticket loses its owner, so only one of the two releases the bytes.
DecodeBudget::Ticket::Ticket(Ticket &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_bytes(std::exchange(other.m_bytes, 0))
{
}

DecodeBudget::Ticket &DecodeBudget::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        // Bytes already held go back before the other ticket's are taken over, or they would never
        // be released.
        if (m_owner) {
            m_owner->release(m_bytes);
        }
        m_owner = std::exchange(other.m_owner, nullptr);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

DecodeBudget::Ticket::~Ticket()
{
    if (m_owner) {
        m_owner->release(m_bytes);
    }
}

} // namespace vimbrel::imaging
