#include "ProcessRecord.h"

#include "Clock.h"
#include "OSUtilProcessInfo.h"
#include "PeriodicBeat.h"
#include "ProcessWait.h"
#include "RunnableObject.h"
#include "Semaphore.h"
#include "Thread.h"

ProcessRecord::ProcessRecord() = default;
ProcessRecord::~ProcessRecord() = default;

long ProcessRecord::kernelThreadId() const
{
    return thread ? thread->GetThreadId() : threadId;
}

void ProcessRecord::notifyResumed()
{
    std::lock_guard<std::mutex> lock(controlMutex);
    resumed.notify_all();
}

void ProcessRecord::wakeInterrupt()
{
    if (kind != OSUtil::ProcessKind::INTERRUPT && kind != OSUtil::ProcessKind::PERIODIC_INTERRUPT)
        return;
    std::lock_guard<std::mutex> lock(controlMutex);
    if (beat != nullptr)
        beat->Wake();
    else
        interruptWake.Set();
}

void ProcessRecord::wakeFastWait()
{
    if (fastWaiters.load(std::memory_order_seq_cst) == 0 && workWaiters.load(std::memory_order_seq_cst) == 0)
        return;
    std::lock_guard<std::mutex> lock(controlMutex);
    fastWake.request_stop();
}

void ProcessRecord::wakeWorkWait()
{
    // A fast-semaphore wait needs no wake for a count: the semaphore gives it.
    if (workWaiters.load(std::memory_order_seq_cst) == 0)
        return;
    std::lock_guard<std::mutex> lock(controlMutex);
    fastWake.request_stop();
}

std::stop_token ProcessRecord::fastWakeToken()
{
    std::lock_guard<std::mutex> lock(controlMutex);
    if (fastWake.stop_requested())
        fastWake = std::stop_source();
    return fastWake.get_token();
}

ProcessRecord::Waiting::Waiting(ProcessRecord& record, std::atomic<int>& waiters) : waiters(waiters)
{
    // A waiter counts itself before it looks at what would end its wait, and a waker reads the count
    // (sequentially consistent) after it has put that in place: one of the two sees the other.
    waiters.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    wakeOnKill.emplace(ProcessWait::KillToken(), Wake{&record});
}

ProcessRecord::Waiting::~Waiting()
{
    wakeOnKill.reset();
    waiters.fetch_sub(1, std::memory_order_relaxed);
}

void ProcessRecord::requestKill()
{
    kill.request_stop();
    notifyResumed();
    wakeInterrupt();
}

void ProcessRecord::pause(uint32_t ms)
{
    Clock::Sleep(ms, kill.get_token());
}
