#include "ReceiveQueue.h"

#include <chrono>

#include "Clock.h"
#include "QueueElement.h"
#include "SigFast.h"

namespace
{
// Two appends at most this far apart make a stream (ns of Clock::MonotonicCounter).
constexpr uint64_t STREAM_GAP_NS = 20000;
// How long a receiver of a stream watches its empty queue before it blocks.
constexpr uint64_t STREAM_WATCH_NS = 20000;
// Looks at the queue this many times between two reads of the clock while it watches.
constexpr int LOOKS_PER_CLOCK_READ = 32;

void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

bool isFastOnly(const int* filter)
{
    return filter != nullptr && filter[0] == 1 && static_cast<uint32_t>(filter[1]) == SigFast::CLASS_ID;
}

int fastCountOf(QueueElement* element)
{
    return element->classWord == SigFast::CLASS_ID ? 1 : 0;
}
}  // namespace

ReceiveQueue::~ReceiveQueue()
{
    for (QueueElement* element : Close())
        QueueElement::Discard(element, 0);
}

bool ReceiveQueue::Passes(const int* filter, uint32_t classWord)
{
    int count = filter == nullptr ? 0 : filter[0];
    if (count == 0)
        return true;
    int ids = count > 0 ? count : -count;
    bool listed = false;
    for (int index = 1; index <= ids && !listed; ++index)
        listed = static_cast<uint32_t>(filter[index]) == classWord;
    return count > 0 ? listed : !listed;
}

bool ReceiveQueue::Append(QueueElement* element)
{
    const uint64_t now = Clock::MonotonicCounter();
    bool someoneWaits = false;
    {
        MutexLock lock(mutex);
        if (closed)
            return false;
        incomingFast += fastCountOf(element);
        incoming.push_back(element);
        someoneWaits = waiters > 0;
        // An append from another thread may have read an earlier time: that gap counts as none.
        streaming = now < lastAppend || now - lastAppend <= STREAM_GAP_NS;
        lastAppend = now;
        appends.fetch_add(1, std::memory_order_release);
    }
    // A receiver that is not waiting looks at the queue before it waits, so only a waiting one needs
    // the (costly) wake-up.
    if (someoneWaits)
        arrived.notify_all();
    return true;
}

QueueElement* ReceiveQueue::takeFrom(size_t from, const int* filter)
{
    for (auto it = taken.begin() + static_cast<std::ptrdiff_t>(from); it != taken.end(); ++it)
    {
        if (Passes(filter, (*it)->classWord))
        {
            QueueElement* element = *it;
            taken.erase(it);
            takenFast -= fastCountOf(element);
            return element;
        }
    }
    return nullptr;
}

QueueElement* ReceiveQueue::takeLocked(const int* filter, Seen& seen)
{
    const bool fastOnly = isFastOnly(filter);
    if (!fastOnly || takenFast > 0)
    {
        if (QueueElement* element = takeFrom(0, filter))
            return element;
    }
    const size_t from = taken.size();
    {
        MutexLock lock(mutex);
        seen.appends = appends.load(std::memory_order_relaxed);
        seen.moves = moves;
        seen.streaming = streaming;
        if (incoming.empty() || (fastOnly && incomingFast == 0))
            return nullptr;
        taken.insert(taken.end(), incoming.begin(), incoming.end());
        incoming.clear();
        takenFast += incomingFast;
        incomingFast = 0;
        seen.moves = ++moves;
    }
    return takeFrom(from, filter);
}

QueueElement* ReceiveQueue::TryTake(const int* filter)
{
    Seen seen;
    MutexLock lock(takeMutex);
    return takeLocked(filter, seen);
}

bool ReceiveQueue::takeOrWatch(const int* filter, const std::stop_token& kill, QueueElement*& element)
{
    Seen seen;
    {
        MutexLock lock(takeMutex);
        element = takeLocked(filter, seen);
        if (element != nullptr)
            return true;
    }
    if (!seen.streaming)
        return false;
    const uint64_t end = Clock::MonotonicCounter() + STREAM_WATCH_NS;
    for (int looks = 1; appends.load(std::memory_order_acquire) == seen.appends && !kill.stop_requested(); ++looks)
    {
        if (looks % LOOKS_PER_CLOCK_READ == 0 && Clock::MonotonicCounter() >= end)
            break;
        cpuRelax();
    }
    return false;
}

ReceiveQueue::WaitResult ReceiveQueue::Take(const int* filter,
                                            const uint64_t* deadline,
                                            const std::stop_token& kill, QueueElement*& element)
{
    if (takeOrWatch(filter, kill, element))
        return WaitResult::Taken;
    // A kill wakes the wait, also where the caller receives on behalf of another process. The callback
    // takes the lock, so it is registered before the lock is taken and ends after it is let go.
    std::stop_callback wakeOnKill(kill, [this] { wake(); });
    for (;;)
    {
        Seen seen;
        {
            MutexLock lock(takeMutex);
            element = takeLocked(filter, seen);
        }
        if (element != nullptr)
            return WaitResult::Taken;
        MutexLock lock(mutex);
        // Something came, or another taker moved elements over, after the look: look again.
        if (appends.load(std::memory_order_relaxed) != seen.appends || moves != seen.moves)
            continue;
        if (kill.stop_requested())
            return WaitResult::KillPending;
        ++waiters;
        if (deadline == nullptr)
        {
            arrived.wait(lock.ForWait());
        }
        else
        {
            const uint32_t left = Clock::MsUntil(*deadline);
            if (left == 0)
            {
                --waiters;
                return WaitResult::TimedOut;
            }
            arrived.wait_for(lock.ForWait(), std::chrono::milliseconds(left));
        }
        --waiters;
    }
}

bool ReceiveQueue::IsEmpty() const
{
    MutexLock takeLock(takeMutex);
    MutexLock lock(mutex);
    return taken.empty() && incoming.empty();
}

void ReceiveQueue::wake()
{
    MutexLock lock(mutex);
    arrived.notify_all();
}

std::vector<QueueElement*> ReceiveQueue::Close()
{
    MutexLock takeLock(takeMutex);
    MutexLock lock(mutex);
    closed = true;
    std::vector<QueueElement*> left(taken.begin(), taken.end());
    left.insert(left.end(), incoming.begin(), incoming.end());
    taken.clear();
    incoming.clear();
    takenFast = 0;
    incomingFast = 0;
    return left;
}
