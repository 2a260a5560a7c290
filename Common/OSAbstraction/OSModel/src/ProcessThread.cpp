#include "ProcessThread.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "InterruptProcess.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "PendingHunts.h"
#include "PeriodicBeat.h"
#include "ProcessEnd.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "ProcessWait.h"
#include "QueueElement.h"
#include "RunnableBase.h"
#include "Semaphore.h"
#include "StateWait.h"

namespace
{
constexpr uint64_t NS_PER_MS = 1000000;

std::shared_ptr<ProcessRecord> adopt(void* argument)
{
    auto* handed = static_cast<std::shared_ptr<ProcessRecord>*>(argument);
    std::shared_ptr<ProcessRecord> record = std::move(*handed);
    delete handed;
    ProcessTable::SetCurrent(record);
    ProcessTable::SetOwnThreadRecord(record.get());
    return record;
}

// The start gate: waits while the process is stopped; false when it was killed first (it then never
// runs its owner).
bool passStartGate(ProcessRecord& record)
{
    std::unique_lock<std::mutex> lock(record.controlMutex);
    record.halted = true;
    record.resumed.wait(lock, record.kill.get_token(), [&record] { return !record.isStopped(); });
    record.halted = false;
    record.passedGate = !record.kill.stop_requested();
    return record.passedGate;
}

// Frees what is left in the queue, leaves the table and forgets the record on this thread.
void finish(const std::shared_ptr<ProcessRecord>& record)
{
    for (QueueElement* element : record->queue.Close())
        QueueElement::Discard(element, record->pid);
    ProcessTable::Instance().Remove(record.get());
    StateWait::Notify();
    ProcessTable::SetCurrent(nullptr);
    ProcessTable::SetOwnThreadRecord(nullptr);
}

// Owner state 1 -> 2 unless a kill has marked it 3 meanwhile; the waiters for a running process learn
// of it.
bool enterRunning(RunnableBase& owner)
{
    int created = OSUtil::STATE_CREATED;
    if (!owner.state.compare_exchange_strong(created, OSUtil::STATE_RUNNING))
        return false;
    StateWait::Notify();
    return true;
}

// Takes one fast count for a call of the entry function; false when none is given.
bool takeFastCount(ProcessRecord& record)
{
    MutexLock guard(ProcessTable::Instance().Lock());
    if (record.fastCount <= 0 || record.fastCount == OSUtil::NO_FAST_SEM)
        return false;
    --record.fastCount;
    // The count is taken from the semaphore too, or it would fill up to its maximum and refuse every
    // later release.
    if (record.fastSemaphore)
        record.fastSemaphore->Wait(0);
    return true;
}

// The beat that wakeInterrupt ends the waits of, while the thread waits on it.
void publishBeat(ProcessRecord& record, PeriodicBeat* beat)
{
    std::lock_guard<std::mutex> lock(record.controlMutex);
    record.beat = beat;
}

// Withdraws the published beat before the thread's beat goes, however the thread leaves its loop.
struct BeatRelease
{
    ProcessRecord& record;
    ~BeatRelease() { publishBeat(record, nullptr); }
};
}  // namespace

void ProcessThread::RunObject(void* argument)
{
    std::shared_ptr<ProcessRecord> record = adopt(argument);
    RunnableBase& owner = *record->owner;
    if (passStartGate(*record))
    {
        PendingHunts::Instance().Answer(record->name, record->pid);
        bool started = false;
        try
        {
            owner.onThreadStart();
            started = true;
            if (!record->kill.stop_requested() && enterRunning(owner))
                owner.run();
        }
        catch (const ProcessEnd&)
        {
        }
        // What the start handler set up is taken down by the end handler, also when a kill came before
        // the run loop began.
        if (started)
        {
            owner.state = OSUtil::STATE_ENDING;
            // The run loop is over, by its kill request or unwound by the kill: the end handler runs to
            // its end.
            ProcessWait::FinishWithoutKill();
            try
            {
                owner.onThreadEnd();
            }
            catch (const ProcessEnd&)
            {
            }
        }
        owner.state = OSUtil::STATE_ENDING;
    }
    // A process killed before it passed its gate is gone already: its killer may have destroyed the
    // owner, so the owner is not touched here.
    finish(record);
}

void ProcessThread::RunInterrupt(void* argument)
{
    std::shared_ptr<ProcessRecord> record = adopt(argument);
    auto& owner = static_cast<InterruptProcess&>(*record->owner);
    if (passStartGate(*record))
    {
        try
        {
            record->callMode = OSUtil::CallMode::NONE;
            // The period runs on absolute deadlines of the monotonic clock: the calls come at the due
            // times, late ones are made up for, and the beat never drifts.
            std::unique_ptr<PeriodicBeat> beat;
            if (record->period != 0)
            {
                beat = std::make_unique<PeriodicBeat>(uint64_t{record->period} * NS_PER_MS);
                if (beat->IsValid())
                    publishBeat(*record, beat.get());
            }
            BeatRelease release{*record};
            uint64_t dueBeats = 0;
            auto call = [&record](OSUtil::CallMode mode) {
                record->callMode = mode;
                record->entry();
                record->callMode = OSUtil::CallMode::NONE;
            };
            // The due periods are called oldest first: the one called now is the first not yet called.
            auto callDuePeriods = [&] {
                for (; dueBeats > 0; --dueBeats)
                {
                    owner.periodDue = beat->DueTime(beat->GetBeatCount() - dueBeats + 1);
                    call(OSUtil::CallMode::PERIOD);
                }
            };
            while (owner.running)
            {
                int created = OSUtil::STATE_CREATED;
                if (owner.state.compare_exchange_strong(created, OSUtil::STATE_RUNNING))
                    StateWait::Notify();
                if (!record->queue.IsEmpty())
                {
                    call(OSUtil::CallMode::SIGNAL);
                    continue;
                }
                while (takeFastCount(*record))
                    call(OSUtil::CallMode::FAST_SEM);
                if (beat)
                {
                    dueBeats += beat->Wait(0);
                    callDuePeriods();
                }
                // A pending kill ends the thread here once the entry function has had the chance to take
                // the kill request from the queue (it is queued before the kill is marked).
                bool killPending = ProcessWait::KillPending();
                if (record->queue.IsEmpty())
                {
                    if (killPending)
                        ProcessWait::EndProcess();
                    ProcessWait::HaltWhileStopped();
                    // Sleeps until the next period the owner needs on time, a queued signal, a fast
                    // count, a stop, a kill or the owner's own wake; a wake-up that came after the looks
                    // above is kept and ends the wait at once.
                    if (beat && beat->IsValid())
                        dueBeats += beat->Wait(-1, owner.quietPeriods(beat->DueTime(beat->GetBeatCount() + 1)));
                    else
                        record->interruptWake.Wait(-1, record->kill.get_token());
                }
            }
        }
        catch (const ProcessEnd&)
        {
        }
        // A kill that came before the process ran ends the loop without a kill request for the entry
        // function to take: the object is unbound here, so that the class's next thread never calls it.
        if (owner.running.exchange(false))
            owner.onStop();
        owner.state = OSUtil::STATE_ENDING;
    }
    finish(record);
}
