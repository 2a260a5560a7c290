/*
 * Makes stop and kill requests take effect where a thread of the OS model waits, since the thread
 * itself has to carry them out. The waits look up the thread's own record, block on it while the
 * process is stopped, and leave a killed process by throwing ProcessEnd, which the thread bodies
 * RunObject and RunInterrupt catch. A thread without such a record sleeps and takes semaphores
 * with no stop or kill applied.
 */
#include "ProcessWait.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "Clock.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "ProcessEnd.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "RunnableBase.h"
#include "Semaphore.h"

namespace
{
// The record of the calling thread once it finishes without obeying its kill (FinishWithoutKill).
thread_local ProcessRecord* finishingRecord = nullptr;

// The record whose kill and stop the calling thread obeys: that of its own thread of the OS model
// (also while it acts for another process), unless the thread is unwinding already.
ProcessRecord* obeyingRecord()
{
    ProcessRecord* record = ProcessTable::OwnThreadRecord();
    // ProcessEnd leaving a destructor during unwinding would terminate the program, so waits made
    // there see no record and neither halt nor throw.
    if (record == nullptr || std::uncaught_exceptions() > 0)
        return nullptr;
    return record;
}
}  // namespace

bool ProcessWait::HaltWhileStopped()
{
    ProcessRecord* record = obeyingRecord();
    if (record == nullptr)
        return true;
    if (record->isStopped() && !record->kill.stop_requested())
    {
        std::unique_lock<std::mutex> lock(record->controlMutex);
        record->halted = true;
        // Ends on a resume or a kill, and a kill wins over a stop; the return value therefore
        // looks at the kill again.
        record->resumed.wait(lock, record->kill.get_token(), [record] { return !record->isStopped(); });
        record->halted = false;
    }
    return !record->kill.stop_requested();
}

bool ProcessWait::IsHalted(int32_t pid)
{
    ProcessTable::RecordPtr record = ProcessTable::Instance().Find(pid);
    if (record == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(record->controlMutex);
    return record->halted;
}

bool ProcessWait::KillPending()
{
    ProcessRecord* record = obeyingRecord();
    return record != nullptr && record->kill.stop_requested();
}

std::stop_token ProcessWait::KillToken()
{
    ProcessRecord* record = obeyingRecord();
    return record == nullptr ? std::stop_token() : record->kill.get_token();
}

void ProcessWait::EndProcess()
{
    if (obeyingRecord() != nullptr)
        throw ProcessEnd();
}

void ProcessWait::FinishWithoutKill()
{
    if (ProcessRecord* record = ProcessTable::OwnThreadRecord())
    {
        finishingRecord = record;
        // From here obeyingRecord finds nothing on this thread: SafePoint passes, KillToken gives
        // an empty token and EndProcess returns.
        ProcessTable::SetOwnThreadRecord(nullptr);
    }
}

bool ProcessWait::IsFinishing()
{
    return finishingRecord != nullptr && finishingRecord == ProcessTable::Current() &&
           finishingRecord->owner->state.load() == OSUtil::STATE_ENDING;
}

void ProcessWait::EndUnanswerableWait()
{
    // Thrown directly, because EndProcess does nothing once FinishWithoutKill has cleared the
    // own-thread record.
    if (IsFinishing() && std::uncaught_exceptions() == 0)
        throw ProcessEnd();
}

void ProcessWait::SafePoint()
{
    if (!HaltWhileStopped())
        EndProcess();
}

void ProcessWait::Sleep(uint32_t ms)
{
    SafePoint();
    if (ProcessRecord* record = obeyingRecord())
        record->pause(ms);
    else
        Clock::Sleep(ms);
    SafePoint();
}

void ProcessWait::AwaitWork(int32_t timeoutMs)
{
    SafePoint();
    ProcessRecord* record = ProcessTable::Current();
    if (record == nullptr)
        return;
    {
        ProcessRecord::Waiting waiting(*record, record->workWaiters);
        // Taken before the looks below: whatever comes after them ends the wait on it.
        const std::stop_token woken = record->fastWakeToken();
        // The exchange runs first, so a kept wake is used up here even when a signal is queued. A
        // wake that ends the sleep below leaves the flag set, and the next call then returns at
        // once: a return does not prove that work is there.
        if (!record->workWake.exchange(false, std::memory_order_seq_cst) && record->queue.IsEmpty() &&
            OSUtil::GetFastSemValue(record->pid) <= 0 && !KillPending())
        {
            // Nothing but the token or the time-out ends this wait.
            std::mutex mutex;
            std::condition_variable_any untilWoken;
            std::unique_lock<std::mutex> lock(mutex);
            if (timeoutMs < 0)
                untilWoken.wait(lock, woken, [] { return false; });
            else
                untilWoken.wait_for(lock, woken, std::chrono::milliseconds(timeoutMs), [] { return false; });
        }
    }
    SafePoint();
}

void ProcessWait::Wake(int32_t pid)
{
    ProcessTable::RecordPtr record = ProcessTable::Instance().Find(pid);
    if (record == nullptr)
        return;
    record->workWake.store(true, std::memory_order_seq_cst);
    record->wakeWorkWait();
}

bool ProcessWait::Acquire(Semaphore& semaphore, int32_t timeoutMs)
{
    SafePoint();
    bool taken = semaphore.Wait(timeoutMs, KillToken());
    if (!taken && KillPending())
        EndProcess();
    if (taken && !HaltWhileStopped())
    {
        // The count goes back before the throw, or the killed process would keep it: from a count
        // of 1 the take leaves 0, and the release makes it 1 again for another waiter.
        semaphore.Release();
        EndProcess();
    }
    return taken;
}
