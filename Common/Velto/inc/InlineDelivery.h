#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class RunnableObject;
class SigBase;

// Spares a bus process the hand-off to its own thread for the signals of a few other processes, its
// deliverers: a delivered signal is handled at once on the deliverer's thread, acting as the process,
// when the process would take it next and handle it the same way (it runs, no handler of it runs, and
// none of the signals that its deliverers sent it waits in its queue). Otherwise, and for every other
// caller, the signal goes to the process's queue. The first processes that deliver (up to
// MAX_DELIVERERS) are the deliverers; each of them sends the process every signal through Deliver, so
// that the count of those queued holds and none overtakes an earlier one.
//
// Threads: the process runs every handler under Lock (Dispatch does so for the signals of its queue),
// so its handlers run one at a time on whichever thread; Deliver on any thread of a process.
class InlineDelivery
{
public:
    static constexpr int MAX_DELIVERERS = 8;

    explicit InlineDelivery(RunnableObject& process);
    InlineDelivery(const InlineDelivery&) = delete;
    InlineDelivery& operator=(const InlineDelivery&) = delete;

    // Recursive: a handler may handle further signals of the queue within itself.
    std::recursive_mutex& Lock() { return lock; }
    // Under Lock: from the start hook (true) to the exit hook (false). The process object is not used
    // once it is false.
    void SetRunning(bool value) { running = value; }
    // A signal of the process's queue: its handler under Lock.
    int Dispatch(SigBase* signal);
    // A signal for the process of pid.
    void Deliver(int32_t pid, SigBase* signal);

private:
    // Whether pid is a deliverer, making it one while there is room.
    bool Admits(int32_t pid);
    bool IsDeliverer(int32_t pid) const;
    // The process's handler, counted as running.
    void Handle(SigBase* signal);

    RunnableObject& process;
    std::recursive_mutex lock;
    bool running = false;
    // Handlers of the process that run now (under lock): a handler that delivers to its own process
    // queues.
    int handling = 0;
    std::atomic<int32_t> deliverers[MAX_DELIVERERS];
    // The deliverers' signals that went to the queue and are not handled yet.
    std::atomic<uint32_t> queued{0};
};
