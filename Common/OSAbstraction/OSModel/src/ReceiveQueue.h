#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <stop_token>
#include <vector>

#include "Mutex.h"
#include "Prefetch.h"
#include "WaitPattern.h"
#include "WaitWord.h"

struct QueueElement;

// The receive queue of one process: elements in arrival order, a word that wakes the receiver while
// it waits, and a counter of queued fast signals so that the frequent fast-only receive answers
// without walking the queue. Only the owning process takes elements out.
//
// The queue has two parts. Senders push onto the incoming list without a lock; a taker moves the whole
// incoming list at once to the taken part, which is under the queue's lock, and takes from there. So a
// stream of sends and its receiver do not meet on a lock for each element. Every taken element is older
// than every incoming one, so arrival order holds across both.
//
// A receiver whose waits like the coming one were answered within 150 microseconds is in an exchange (a
// request out, its answer due at once): its next wait first watches the incoming list for that long
// before it sleeps, yielding the processor every few looks, so that the answer is taken without a sleep
// and a wake-up of its thread, which on a busy host also waits for a free processor. A receiver whose
// waits are long (an idle process on its timer beat, also one that asks another process something on
// each beat) never watches for its beat (WaitPattern).
class ReceiveQueue
{
public:
    enum class WaitResult { Taken, TimedOut, KillPending };

    ReceiveQueue() = default;
    ~ReceiveQueue();
    ReceiveQueue(const ReceiveQueue&) = delete;
    ReceiveQueue& operator=(const ReceiveQueue&) = delete;

    // Appends the element and wakes the receiver (unless wake is false); false (the element stays with
    // the caller) once the queue is closed.
    bool Append(QueueElement* element, bool wake = true);
    // Takes the oldest element that passes the filter ({n, ids...}, null: any), waiting until deadline
    // (a value of Clock::MonotonicCounter; none: without limit). Answers KillPending instead of waiting
    // when kill is stopped, also when it is stopped during the wait.
    WaitResult Take(const int* filter, const uint64_t* deadline,
                    const std::stop_token& kill, QueueElement*& element);
    // Takes without waiting; null when nothing passes the filter.
    QueueElement* TryTake(const int* filter);
    bool IsEmpty() const;
    // Refuses every further element and hands out those still queued.
    std::vector<QueueElement*> Close();

    // Whether an element of this class passes the filter.
    static bool Passes(const int* filter, uint32_t classWord);

private:
    // What a taker saw when it found nothing: a wait that still sees the same has missed nothing.
    struct Seen
    {
        uint32_t moves = 0;
    };

    // Takes the oldest passing element, moving the incoming list over when the taken part has none.
    QueueElement* takeLocked(const int* filter, Seen& seen) REQUIRES(mutex);
    // Takes the oldest passing element of the taken part from index from on.
    QueueElement* takeFrom(size_t from, const int* filter) REQUIRES(mutex);
    // Whether the incoming list holds an element.
    bool hasIncoming() const;
    // Waits once for an append, a kill or the deadline, unless something changed since the look. Taken
    // means: look again.
    WaitResult waitOnce(const Seen& seen, const uint64_t* deadline, const std::stop_token& kill);
    // Wakes a waiting receiver so that it sees a pending kill.
    void wake();
    // Watches the incoming list for a short while without counting as waiting (so that appends cost no
    // wake-up meanwhile): true when something came, another taker moved elements or a kill is pending.
    bool watchForArrival(const Seen& seen, const std::stop_token& kill) const;
    // Whether the incoming list holds an element, another taker moved elements since seen, or kill is
    // stopped: the watch's look.
    static int lookForArrival(void* watch);

    // The receiver's part, on cache lines of its own: senders only touch the incoming list and the waiter
    // count.
    alignas(CACHE_LINE) mutable Mutex mutex;
    std::deque<QueueElement*> taken GUARDED_BY(mutex);
    int takenFast GUARDED_BY(mutex) = 0;
    // Moves of the incoming list to the taken part so far (changed under mutex).
    std::atomic<uint32_t> moves{0};
    // The waits of its takers so far: whether the next one watches first.
    WaitPattern waits;

    // Newest first, linked through QueueElement::next; the closed mark once the queue is closed.
    alignas(CACHE_LINE) std::atomic<QueueElement*> incoming{nullptr};
    // Threads blocked in Take: an append bumps the word only when there is one.
    std::atomic<int> waiters{0};
    WaitWord arrivals;
};
