#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "Event.h"
#include "OSUtilProcessInfo.h"
#include "ReceiveQueue.h"

class PeriodicBeat;
class RunnableBase;
class RunnableObject;
class Semaphore;
class Thread;

// One process of the OS model. Owned by the process table and, while they use it, by the process's own
// thread and by the processes that post to it, so it outlives every use after it left the table.
// Fields marked "table lock" change only under the table lock.
struct ProcessRecord
{
    ProcessRecord();
    ~ProcessRecord();

    RunnableBase* owner = nullptr;
    std::unique_ptr<RunnableObject> placeholderOwner;  // the owner of an external process
    int32_t pid = 0;
    ReceiveQueue queue;
    char name[100] = {};
    std::unique_ptr<Semaphore> fastSemaphore;  // table lock
    int fastCount = 0;                         // table lock; NO_FAST_SEM without semaphore
    int32_t block = 0;
    int32_t userValue = 0;
    long threadId = 0;  // of an external process; kernelThreadId answers for every record
    void (*entry)() = nullptr;
    uint32_t period = 0;
    OSUtil::CallMode callMode = OSUtil::CallMode::NONE;  // touched only by the record's own interrupt thread
    OSUtil::ProcessKind kind = OSUtil::ProcessKind::UNKNOWN;  // UNKNOWN for an external process
    std::unique_ptr<Thread> thread;  // none for an external process

    // Stops: the count of StopProcess calls not yet undone (1 at creation). The thread halts at its
    // next safe point while an object or periodic interrupt process has a count above 0.
    std::atomic<int> suspendCount{1};  // table lock
    // Kill: requested once; wakes every wait of the process.
    std::stop_source kill;
    // The halt of a stopped process and the start gate wait here.
    std::mutex controlMutex;
    std::condition_variable_any resumed;
    bool passedGate = false;  // controlMutex: the thread has left its start gate to run the owner
    // An interrupt thread waits between its calls until one of these wakes it: a queued signal, a fast
    // count, a stop or a kill (wakeInterrupt), or the next period of its beat.
    Event interruptWake{Event::Reset::Automatic, false};
    PeriodicBeat* beat = nullptr;  // controlMutex: the beat of a periodic thread while it waits on it
    bool halted = false;      // controlMutex: the thread waits at its start gate or halts while stopped
    // Waits that a signal queued meanwhile ends (wakeFastWait): a fast-semaphore wait
    // (OSUtil::WaitFastSem), which then looks for a kill request at once rather than by polling, and a
    // wait for work (ProcessWait::AwaitWork), which a fast count and a wake request (workWake) end too
    // (wakeWorkWait). Both block on fastWake.
    std::atomic<int> fastWaiters{0};
    std::atomic<int> workWaiters{0};
    std::atomic<bool> workWake{false};
    std::stop_source fastWake;  // controlMutex; stopped by a wake, replaced by the next wait that sees it

    bool isExternal() const { return !thread; }
    // The kernel's id of the record's thread; waits until a new thread has first run.
    long kernelThreadId() const;
    bool isStopped() const
    {
        return kind != OSUtil::ProcessKind::INTERRUPT && suspendCount.load(std::memory_order_acquire) > 0;
    }
    // Wakes a halted thread after its count went down.
    void notifyResumed();
    // Wakes the thread of an interrupt process so that it looks at its queue, fast count, stop and kill.
    void wakeInterrupt();
    // Ends the fast-semaphore waits and the waits for work of the process in progress; called after a
    // signal was queued or a kill requested.
    void wakeFastWait();
    // Ends the waits for work in progress; called after a fast count was given or a wake requested.
    void wakeWorkWait();
    // The token both waits block on: a fresh one once a wake has stopped the last.
    std::stop_token fastWakeToken();
    // Counts the calling thread among one kind of waiters (fastWaiters, workWaiters) for its lifetime,
    // and lets the caller's kill end the wait.
    class Waiting
    {
    public:
        Waiting(ProcessRecord& record, std::atomic<int>& waiters);
        ~Waiting();
        Waiting(const Waiting&) = delete;
        Waiting& operator=(const Waiting&) = delete;

    private:
        struct Wake
        {
            ProcessRecord* record;
            void operator()() const { record->wakeFastWait(); }
        };

        std::atomic<int>& waiters;
        std::optional<std::stop_callback<Wake>> wakeOnKill;
    };

    // Requests the kill and wakes every wait of the process.
    void requestKill();
    // Sleeps ms milliseconds on the process's own thread, or less when the process is killed meanwhile.
    void pause(uint32_t ms);
};
