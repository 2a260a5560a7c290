#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class RunnableObject;
class SigBase;

// Spares a bus process the hand-off to its own thread for the signals of one other process, the
// deliverer: a delivered signal is handled at once on the deliverer's thread, acting as the process,
// when the process would take it next and handle it the same way (it runs, no handler of it runs, and
// none of the deliverer's earlier signals waits in its queue). Otherwise, and for every other caller,
// the signal goes to the process's queue. The first process that delivers is the deliverer.
//
// Threads: the process runs every handler under Lock (Dispatch does so for the signals of its queue),
// so its handlers run one at a time on whichever thread; Deliver on the deliverer's thread.
class InlineDelivery
{
public:
    // Recursive: a handler may handle further signals of the queue within itself.
    std::recursive_mutex& Lock() { return lock; }
    // Under Lock: from the start hook (true) to the exit hook (false).
    void SetRunning(bool value) { running = value; }
    // A signal of the process's queue: its handler under Lock.
    int Dispatch(RunnableObject& process, SigBase* signal);
    // A signal for the process of pid.
    void Deliver(RunnableObject& process, int32_t pid, SigBase* signal);

private:
    std::recursive_mutex lock;
    bool running = false;
    std::atomic<int32_t> deliverer{-1};
    // The deliverer's signals that went to the queue and are not handled yet.
    std::atomic<uint32_t> queued{0};
};
