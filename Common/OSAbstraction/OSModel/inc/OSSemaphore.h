#pragma once

#include <atomic>
#include <memory>

class Semaphore;

// The OS layer's counting semaphore (made by OSUtil::CreateSemaphore): maximum count 1000 and a
// tracked count beside it that every wait lowers before it waits (so it goes below 0 by the number of
// waiting threads) and every release raises. The tracked count is a figure for reports, not a means
// of exclusion. Any thread may wait on it and release it.
class OSSemaphore
{
public:
    static constexpr int MAXIMUM_COUNT = 1000;

    explicit OSSemaphore(int initialCount);
    ~OSSemaphore();
    OSSemaphore(const OSSemaphore&) = delete;
    OSSemaphore& operator=(const OSSemaphore&) = delete;

    // Takes one count, waiting without limit; a process of the OS model halts here while it is
    // stopped.
    void Wait();
    void Release();
    int GetCount() const { return trackedCount.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<Semaphore> semaphore;
    std::atomic<int> trackedCount;
};
