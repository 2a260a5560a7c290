/*
 * Draws stamps from one atomic counter, so renewals on different threads get different numbers.
 */
#include "CalibStamp.h"

#include <atomic>

namespace
{
std::atomic<int32_t> lastStamp{0};
}  // namespace

void CalibStamp::renew()
{
    stamp = ++lastStamp;
    changed = true;
}

bool CalibStamp::takeNewer(const CalibStamp& other)
{
    // An equal stamp is not taken either, and changed then keeps its value.
    if (other.stamp <= stamp)
    {
        return false;
    }
    stamp = other.stamp;
    changed = true;
    return true;
}
