#include "OSSemaphore.h"

#include "ProcessWait.h"
#include "Semaphore.h"

OSSemaphore::OSSemaphore(int initialCount)
    : semaphore(std::make_unique<Semaphore>(initialCount, MAXIMUM_COUNT)), trackedCount(initialCount)
{
}

OSSemaphore::~OSSemaphore() = default;

void OSSemaphore::Wait()
{
    // The tracked count goes down before the wait; when a kill of the waiting process ends the wait,
    // the count it did not take is given back to the figure.
    struct Waiting
    {
        std::atomic<int>& count;
        bool taken = false;
        ~Waiting()
        {
            if (!taken)
                count.fetch_add(1, std::memory_order_relaxed);
        }
    } waiting{trackedCount};
    trackedCount.fetch_sub(1, std::memory_order_relaxed);
    waiting.taken = ProcessWait::Acquire(*semaphore, -1);
}

void OSSemaphore::Release()
{
    if (semaphore->Release(1))
        trackedCount.fetch_add(1, std::memory_order_relaxed);
}
