#include "ReceiveQueue.h"

#include <chrono>

#include "Clock.h"
#include "QueueElement.h"
#include "SigFast.h"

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
    {
        MutexLock lock(mutex);
        if (closed)
            return false;
        if (element->classWord == SigFast::CLASS_ID)
            ++fastCount;
        elements.push_back(element);
    }
    arrived.notify_all();
    return true;
}

QueueElement* ReceiveQueue::takeLocked(const int* filter)
{
    if (elements.empty())
        return nullptr;
    bool fastOnly = filter != nullptr && filter[0] == 1 && static_cast<uint32_t>(filter[1]) == SigFast::CLASS_ID;
    if (fastOnly && fastCount == 0)
        return nullptr;
    for (auto it = elements.begin(); it != elements.end(); ++it)
    {
        QueueElement* element = *it;
        if (Passes(filter, element->classWord))
        {
            elements.erase(it);
            if (element->classWord == SigFast::CLASS_ID)
                --fastCount;
            return element;
        }
    }
    return nullptr;
}

QueueElement* ReceiveQueue::TryTake(const int* filter)
{
    MutexLock lock(mutex);
    return takeLocked(filter);
}

ReceiveQueue::WaitResult ReceiveQueue::Take(const int* filter,
                                            const uint64_t* deadline,
                                            const std::stop_token& kill, QueueElement*& element)
{
    // A kill wakes the wait, also where the caller receives on behalf of another process. The callback
    // takes the lock, so it is registered before the lock is taken and ends after it is let go.
    std::stop_callback wakeOnKill(kill, [this] { wake(); });
    MutexLock lock(mutex);
    for (;;)
    {
        element = takeLocked(filter);
        if (element != nullptr)
            return WaitResult::Taken;
        if (kill.stop_requested())
            return WaitResult::KillPending;
        if (deadline == nullptr)
        {
            arrived.wait(lock.ForWait());
            continue;
        }
        const uint32_t left = Clock::MsUntil(*deadline);
        if (left == 0)
            return WaitResult::TimedOut;
        arrived.wait_for(lock.ForWait(), std::chrono::milliseconds(left));
    }
}

bool ReceiveQueue::IsEmpty() const
{
    MutexLock lock(mutex);
    return elements.empty();
}

void ReceiveQueue::wake()
{
    MutexLock lock(mutex);
    arrived.notify_all();
}

std::vector<QueueElement*> ReceiveQueue::Close()
{
    MutexLock lock(mutex);
    closed = true;
    std::vector<QueueElement*> left(elements.begin(), elements.end());
    elements.clear();
    fastCount = 0;
    return left;
}
