/*
 * Counts units that waiters take and Release gives back, up to a maximum; one mutex guards the
 * count.
 */
#include "Semaphore.h"

#include <chrono>

Semaphore::Semaphore(int initialCount, int maximumCount)
    : count(initialCount < 0 ? 0 : (initialCount > maximumCount ? maximumCount : initialCount)),
      maximum(maximumCount)
{
}

bool Semaphore::Wait(int32_t timeoutMs, std::stop_token stop)
{
    std::unique_lock<std::mutex> lock(mutex);
    auto hasCount = [this] { return count > 0; };
    bool taken;
    if (timeoutMs < 0)
        taken = available.wait(lock, stop, hasCount);
    else
        taken = available.wait_for(lock, stop, std::chrono::milliseconds(timeoutMs), hasCount);
    if (taken)
        --count;
    return taken;
}

bool Semaphore::Release(int releaseCount)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Written as a subtraction so that no sum can overflow. With a maximum of 5 and a count of
        // 4, releasing 2 fails (4 > 3) and adds nothing.
        if (releaseCount <= 0 || count > maximum - releaseCount)
            return false;
        count += releaseCount;
    }
    // Several units may have come at once; waiters that find none left sleep on.
    available.notify_all();
    return true;
}

int Semaphore::GetCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return count;
}
