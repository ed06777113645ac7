#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vimbrel::imaging {

// Bounds the memory that decodes for thumbnails hold at once, whatever the format: a decode that needs a big
// buffer (a whole picture, a progressive JPEG's coefficients) asks for its bytes first and waits while others hold
// too much; one decode always goes, however big. When the last big decode ends, the memory the C library kept
// from them is given back to the system. Any thread.
class DecodeBudget {
public:
    // Decodes asking for less than this pass without counting.
    static constexpr std::int64_t kSmallDecode = 8 * 1024 * 1024;
    static constexpr std::int64_t kDefaultLimit = 96 * 1024 * 1024;

    static DecodeBudget &instance();

    void setLimit(std::int64_t bytes);
    std::int64_t limit() const;
    // Bytes held by the decodes running now, and the most held at once since the last reset (tests, benchmarks).
    std::int64_t held() const;
    std::int64_t peakHeld() const;
    void resetPeak();

    // Holds its bytes of the budget until it goes.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket &&other) noexcept;
        Ticket &operator=(Ticket &&other) noexcept;
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        ~Ticket();

    private:
        friend class DecodeBudget;
        Ticket(DecodeBudget *owner, std::int64_t bytes);
        DecodeBudget *m_owner = nullptr;
        std::int64_t m_bytes = 0;
    };

    // Waits until the bytes fit beside those held (or nothing is held) and takes them.
    Ticket acquire(std::int64_t bytes);

private:
    void release(std::int64_t bytes);

    mutable std::mutex m_lock;
    std::condition_variable m_freed;
    std::int64_t m_limit = kDefaultLimit;
    std::int64_t m_held = 0;
    std::int64_t m_peak = 0;
};

} // namespace vimbrel::imaging
