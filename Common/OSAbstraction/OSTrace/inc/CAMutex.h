#pragma once

#include "CASyncObject.h"

#include <atomic>
#include <cstdint>
#include <thread>

class OSSemaphore;

// A mutex bound to the locking process (not to the thread): the process that holds it may lock it
// again without blocking and must unlock it as often as it locked it before another process gets it.
// Threads that are not registered processes all have pid -1; among them the holding thread is the
// one that may lock again. Any thread may lock and unlock it.
class CAMutex : public CASyncObject
{
public:
    CAMutex();
    ~CAMutex() override;
    CAMutex(const CAMutex&) = delete;
    CAMutex& operator=(const CAMutex&) = delete;

    void Lock() override;
    void Unlock() override;

    // Holder's pid, -1 when free; lock count of the holder.
    int32_t GetOwner() const { return owner.load(std::memory_order_relaxed); }
    int GetCount() const { return count.load(std::memory_order_relaxed); }

private:
    // Whether the caller (pid) holds the mutex.
    bool heldBy(int32_t pid) const;

    OSSemaphore* semaphore;
    // Written only by the holder, read by others in the owner test of Lock.
    std::atomic<int32_t> owner;
    // The holding thread while the holder is not a registered process.
    std::atomic<std::thread::id> ownerThread;
    // Changed only by the holder; atomic so that reports may read it.
    std::atomic<int> count;
};
