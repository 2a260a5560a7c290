#include "ReceiveQueue.h"

#include <algorithm>
#include <cstdint>

#include "Clock.h"
#include "IdleProcessors.h"
#include "Prefetch.h"
#include "QueueElement.h"
#include "SigFast.h"
#include "TrafficPoll.h"

namespace
{
// Bytes of a taken signal fetched ahead: the header of most signals.
constexpr size_t SIGNAL_PREFETCH = 128;

// How long a receiver in an exchange watches its queue before it sleeps, and the longest wait that still
// counts as answered at once. A wake-up of a sleeping thread costs tens of microseconds, far more on a
// busy host; a command's whole way through the protocol's processes and back fits in the watch, so that
// none of them sleeps while a controller exchanges with the module.
constexpr uint32_t WATCH_US = 150;
constexpr uint64_t WATCH_NS = WATCH_US * 1000ULL;

// Most threads of the program that watch at once: about the processes one command passes through.
constexpr int MOST_WATCHERS = 8;
// Threads of the program that watch now.
std::atomic<int> watchers{0};

// What the watch looks at.
struct ArrivalWatch
{
    const ReceiveQueue* queue;
    uint32_t seenMoves;
    const std::stop_token* kill;
};

// Stands in the incoming list of a closed queue; never taken or freed.
QueueElement closedMark{};

bool isFastOnly(const int* filter)
{
    return filter != nullptr && filter[0] == 1 && static_cast<uint32_t>(filter[1]) == SigFast::CLASS_ID;
}

int fastCountOf(const QueueElement* element)
{
    return element->classWord == SigFast::CLASS_ID ? 1 : 0;
}

// Appends a newest-first list to the back of taken, oldest first.
void appendOldestFirst(std::deque<QueueElement*>& taken, QueueElement* newest)
{
    size_t count = 0;
    for (QueueElement* each = newest; each != nullptr; each = each->next)
        ++count;
    size_t index = taken.size() + count;
    taken.resize(index);
    for (QueueElement* each = newest; each != nullptr; each = each->next)
        taken[--index] = each;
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

bool ReceiveQueue::Append(QueueElement* element, bool wake)
{
    QueueElement* newest = incoming.load(std::memory_order_relaxed);
    do
    {
        if (newest == &closedMark)
            return false;
        element->next = newest;
    } while (!incoming.compare_exchange_weak(newest, element, std::memory_order_seq_cst,
                                             std::memory_order_relaxed));
    // A receiver counts itself as waiting and reads the word before it looks at the list a last time,
    // and this append reads the count after its push: one of the two sees the other. Only a waiting
    // receiver needs the (costly) wake-up; the bump changes the word it read, so it cannot sleep past it.
    if (wake && waiters.load(std::memory_order_seq_cst) > 0)
        arrivals.Bump();
    return true;
}

bool ReceiveQueue::hasIncoming() const
{
    QueueElement* newest = incoming.load(std::memory_order_seq_cst);
    return newest != nullptr && newest != &closedMark;
}

QueueElement* ReceiveQueue::takeFrom(size_t from, const int* filter)
{
    for (auto it = taken.begin() + static_cast<std::ptrdiff_t>(from); it != taken.end(); ++it)
    {
        if (Passes(filter, (*it)->classWord))
        {
            QueueElement* element = *it;
            const auto next = taken.erase(it);
            takenFast -= fastCountOf(element);
            // The next signal was written by its sender on another thread, and its receiver writes it
            // too (at the latest when it is freed): fetching its first lines now lets that transfer run
            // while this one is handled.
            if (next != taken.end() && (*next)->signal != nullptr)
                PrefetchForWriting((*next)->signal, SIGNAL_PREFETCH);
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
    QueueElement* newest = incoming.load(std::memory_order_acquire);
    do
    {
        if (newest == nullptr || newest == &closedMark)
        {
            seen.moves = moves.load(std::memory_order_relaxed);
            return nullptr;
        }
    } while (!incoming.compare_exchange_weak(newest, nullptr, std::memory_order_acquire,
                                             std::memory_order_acquire));
    appendOldestFirst(taken, newest);
    for (auto it = taken.begin() + static_cast<std::ptrdiff_t>(from); it != taken.end(); ++it)
        takenFast += fastCountOf(*it);
    seen.moves = moves.fetch_add(1, std::memory_order_relaxed) + 1;
    if (fastOnly && takenFast == 0)
        return nullptr;
    return takeFrom(from, filter);
}

QueueElement* ReceiveQueue::TryTake(const int* filter)
{
    Seen seen;
    MutexLock lock(mutex);
    return takeLocked(filter, seen);
}

ReceiveQueue::WaitResult ReceiveQueue::Take(const int* filter,
                                            const uint64_t* deadline,
                                            const std::stop_token& kill, QueueElement*& element)
{
    // A kill wakes the wait, also where the caller receives on behalf of another process.
    std::stop_callback wakeOnKill(kill, [this] { wake(); });
    bool watched = false;
    uint64_t waitBegan = 0;
    for (;;)
    {
        Seen seen;
        {
            MutexLock lock(mutex);
            element = takeLocked(filter, seen);
        }
        if (element != nullptr)
        {
            if (waitBegan != 0)
                waits.NoteTaken(Clock::MonotonicCounter() - waitBegan <= WATCH_NS);
            return WaitResult::Taken;
        }
        if (waitBegan == 0)
            waitBegan = Clock::MonotonicCounter();
        // One watch per take: what it found may not pass the filter, and then the taker sleeps.
        if (!watched && waits.WatchNext())
        {
            watched = true;
            if (watchForArrival(seen, kill))
                continue;
        }
        waiters.fetch_add(1, std::memory_order_seq_cst);
        const WaitResult result = waitOnce(seen, deadline, kill);
        waiters.fetch_sub(1, std::memory_order_relaxed);
        if (result != WaitResult::Taken)
        {
            waits.NoteUnanswered();
            return result;
        }
    }
}

int ReceiveQueue::lookForArrival(void* watch)
{
    const auto* looked = static_cast<const ArrivalWatch*>(watch);
    return looked->queue->hasIncoming() || looked->queue->moves.load(std::memory_order_relaxed) != looked->seenMoves ||
                   looked->kill->stop_requested()
               ? 1
               : 0;
}

bool ReceiveQueue::watchForArrival(const Seen& seen, const std::stop_token& kill) const
{
    // A watch takes a processor of its own and leaves one for the thread that answers it; on a host
    // without idle processors it would only take the time of threads that have work, this program's too.
    const int others = watchers.fetch_add(1, std::memory_order_relaxed);
    bool arrived = false;
    if (others < MOST_WATCHERS && IdleProcessors::Count(others) >= others + 2)
    {
        ArrivalWatch watch{this, seen.moves, &kill};
        arrived = WatchAfterTraffic(WATCH_US, lookForArrival, &watch) != 0;
    }
    watchers.fetch_sub(1, std::memory_order_relaxed);
    return arrived;
}

ReceiveQueue::WaitResult ReceiveQueue::waitOnce(const Seen& seen, const uint64_t* deadline,
                                                const std::stop_token& kill)
{
    // Read before the last looks: an append or a kill after them bumps it, and the wait ends at once.
    const uint32_t stamp = arrivals.Value();
    // Something came, or another taker moved elements over, after the look: look again at once.
    if (hasIncoming() || moves.load(std::memory_order_relaxed) != seen.moves)
        return WaitResult::Taken;
    if (kill.stop_requested())
        return WaitResult::KillPending;
    if (deadline == nullptr)
    {
        arrivals.Wait(stamp, -1);
        return WaitResult::Taken;
    }
    const uint32_t left = Clock::MsUntil(*deadline);
    if (left == 0)
        return WaitResult::TimedOut;
    arrivals.Wait(stamp, static_cast<int32_t>(std::min<uint32_t>(left, INT32_MAX)));
    return WaitResult::Taken;
}

bool ReceiveQueue::IsEmpty() const
{
    MutexLock lock(mutex);
    return taken.empty() && !hasIncoming();
}

void ReceiveQueue::wake()
{
    arrivals.Bump();
}

std::vector<QueueElement*> ReceiveQueue::Close()
{
    MutexLock lock(mutex);
    QueueElement* newest = incoming.exchange(&closedMark, std::memory_order_acq_rel);
    if (newest == &closedMark)
        newest = nullptr;
    appendOldestFirst(taken, newest);
    std::vector<QueueElement*> left(taken.begin(), taken.end());
    taken.clear();
    takenFast = 0;
    return left;
}
