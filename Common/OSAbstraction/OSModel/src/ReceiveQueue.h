#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <stop_token>
#include <vector>

#include "Mutex.h"

struct QueueElement;

// The receive queue of one process: elements in arrival order, a condition that wakes the receiver
// while it waits, and counters of queued fast signals so that the frequent fast-only receive answers
// without walking the queue. Only the owning process takes elements out.
//
// The queue has two parts. Senders append to the incoming part under its own lock; a taker moves all
// incoming elements at once to the taken part, which has a lock of its own, and takes from there. So a
// stream of sends and the receiver meet on one lock once per batch, not once per element. Every taken
// element is older than every incoming one, so arrival order holds across both. Lock order: takeMutex,
// then mutex.
class ReceiveQueue
{
public:
    enum class WaitResult { Taken, TimedOut, KillPending };

    ReceiveQueue() = default;
    ~ReceiveQueue();
    ReceiveQueue(const ReceiveQueue&) = delete;
    ReceiveQueue& operator=(const ReceiveQueue&) = delete;

    // Appends the element and wakes the receiver; false (the element stays with the caller) once the
    // queue is closed.
    bool Append(QueueElement* element);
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
    // What the incoming part held when a taker last looked at it: a wait that saw this much and still
    // sees it has missed nothing.
    struct Seen
    {
        uint32_t appends = 0;
        uint32_t moves = 0;
        bool streaming = false;
    };

    // Takes the oldest passing element, moving the incoming part over first when the taken part has none.
    QueueElement* takeLocked(const int* filter, Seen& seen) REQUIRES(takeMutex);
    // Takes the oldest passing element of the taken part from index from on.
    QueueElement* takeFrom(size_t from, const int* filter) REQUIRES(takeMutex);
    // Takes at once when an element passes; otherwise, while elements come as a stream, watches the
    // queue for a short, bounded while without blocking, so that a receiver that keeps up with a
    // stream is not put to sleep and woken again for each element. True when it took one.
    bool takeOrWatch(const int* filter, const std::stop_token& kill, QueueElement*& element);
    // Wakes a waiting receiver so that it sees a pending kill.
    void wake();

    mutable Mutex takeMutex;
    std::deque<QueueElement*> taken GUARDED_BY(takeMutex);
    int takenFast GUARDED_BY(takeMutex) = 0;

    mutable Mutex mutex;
    std::condition_variable arrived;
    std::deque<QueueElement*> incoming GUARDED_BY(mutex);
    int incomingFast GUARDED_BY(mutex) = 0;
    bool closed GUARDED_BY(mutex) = false;
    // Threads blocked in Take: an append wakes the condition only when there is one.
    int waiters GUARDED_BY(mutex) = 0;
    // Moves of the incoming part to the taken part so far.
    uint32_t moves GUARDED_BY(mutex) = 0;
    // When the last element came, and whether it came close after the one before.
    uint64_t lastAppend GUARDED_BY(mutex) = 0;
    bool streaming GUARDED_BY(mutex) = false;
    // Appends so far (changed under mutex), read without the lock while a receiver watches the queue.
    std::atomic<uint32_t> appends{0};
};
