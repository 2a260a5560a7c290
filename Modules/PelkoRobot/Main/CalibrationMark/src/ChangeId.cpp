/*
 * Draws id numbers from one atomic counter and keeps the number each id had before.
 */
#include "ChangeId.h"

#include <atomic>

namespace
{
std::atomic<int32_t> lastId{0};
}  // namespace

ChangeId ChangeId::fresh() { return ChangeId(++lastId); }

void ChangeId::renew()
{
    previous = current;
    current = ++lastId;
}

void ChangeId::take(const ChangeId& other)
{
    // Must run before current is overwritten, or the old number is lost.
    previous = current;
    current = other.current;
}

bool ChangeId::takeIfNewer(const ChangeId& other)
{
    if (current >= other.current)
    {
        return false;
    }
    take(other);
    return true;
}
