#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <stop_token>
#include <vector>

#include "Mutex.h"

struct QueueElement;

// The receive queue of one process: elements in arrival order under the queue's own lock, a condition
// that wakes the receiver, and a counter of queued fast signals so that the frequent fast-only receive
// answers without walking the queue. Only the owning process takes elements out.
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
    QueueElement* takeLocked(const int* filter) REQUIRES(mutex);
    // Wakes a waiting receiver so that it sees a pending kill.
    void wake();

    mutable Mutex mutex;
    std::condition_variable arrived;
    std::deque<QueueElement*> elements GUARDED_BY(mutex);
    int fastCount GUARDED_BY(mutex) = 0;
    bool closed GUARDED_BY(mutex) = false;
};
