#include "WaitWord.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace
{
long Futex(const std::atomic<uint32_t>& word, int operation, uint32_t value, const timespec* timeout,
           uint32_t bits = 0)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is a plain 32-bit word");
    return syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), operation, value, timeout, nullptr, bits);
}
} // namespace

void WaitWord::Wait(uint32_t seen, int32_t timeoutMs) const
{
    if (timeoutMs < 0)
    {
        Futex(word, FUTEX_WAIT_PRIVATE, seen, nullptr);
        return;
    }
    const timespec timeout{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000};
    Futex(word, FUTEX_WAIT_PRIVATE, seen, &timeout);
}

void WaitWord::WaitUntil(uint32_t seen, uint64_t deadline) const
{
    // The bitset wait takes an absolute time of the monotonic clock, which Clock::MonotonicCounter reads
    // in ns.
    const timespec until{static_cast<time_t>(deadline / 1000000000ULL), static_cast<long>(deadline % 1000000000ULL)};
    Futex(word, FUTEX_WAIT_BITSET_PRIVATE, seen, &until, FUTEX_BITSET_MATCH_ANY);
}

void WaitWord::Bump()
{
    word.fetch_add(1, std::memory_order_seq_cst);
    Futex(word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
}
