#include <algorithm>
#include <mutex>

#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilReceive.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "ProcessWait.h"
#include "RunnableBase.h"
#include "SigBase.h"
#include "SigProcessCtrl.h"
#include "Semaphore.h"

namespace
{
constexpr int FAST_SEM_MAXIMUM = 1000;
constexpr int32_t WAIT_WITHOUT_LIMIT = -1;
const int PROCESS_CONTROL_ONLY[] = {1, static_cast<int>(SigProcessCtrl::CLASS_ID)};
}  // namespace

void OSUtil::SetFastSem(int count, int32_t pid)
{
    ProcessTable& table = ProcessTable::Instance();
    MutexLock guard(table.Lock());
    ProcessTable::RecordPtr record = table.Find(pid);
    if (record == nullptr || record->owner->state == STATE_ENDING)
        return;
    record->fastCount = count;
    const int initial = std::clamp(count, 0, FAST_SEM_MAXIMUM);
    if (!record->fastSemaphore)
        record->fastSemaphore = std::make_unique<Semaphore>(initial, FAST_SEM_MAXIMUM);
    else
    {
        // The new count replaces what earlier signals left.
        while (record->fastSemaphore->Wait(0))
        {
        }
        if (initial > 0)
            record->fastSemaphore->Release(initial);
    }
    if (count > 0)
    {
        record->wakeInterrupt();
        record->wakeWorkWait();
    }
}

void OSUtil::SignalFastSem(int32_t pid)
{
    ProcessTable& table = ProcessTable::Instance();
    MutexLock guard(table.Lock());
    ProcessTable::RecordPtr record = table.Find(pid);
    if (record == nullptr || !record->fastSemaphore)
        return;
    if (record->fastSemaphore->Release() && record->fastCount != NO_FAST_SEM)
    {
        ++record->fastCount;
        record->wakeInterrupt();
        record->wakeWorkWait();
    }
}

void OSUtil::WaitFastSem(int count, bool* running)
{
    ProcessRecord* record = ProcessTable::Current();
    Semaphore* semaphore = nullptr;
    if (record != nullptr)
    {
        MutexLock guard(ProcessTable::Instance().Lock());
        semaphore = record->fastSemaphore.get();
    }
    if (semaphore == nullptr || count == 0)
        return;
    // The wait blocks until a count comes; a signal queued for the process or a kill ends it early, so
    // that a kill request is seen at once.
    ProcessRecord::Waiting waiting(*record, record->fastWaiters);
    while (count > 0)
    {
        // Taken before the looks below: whatever is queued after them ends the wait on it.
        const std::stop_token woken = record->fastWakeToken();
        if (running != nullptr)
        {
            if (SigBase* control = Receive(PROCESS_CONTROL_ONLY, RECEIVE_NO_WAIT))
            {
                bool kill = static_cast<SigProcessCtrl*>(control)->getCommand() == SigProcessCtrl::COMMAND_KILL;
                control->free();
                if (kill)
                {
                    *running = false;
                    return;
                }
            }
            // A kill without request (the process had not run yet) ends the wait the same way.
            if (ProcessWait::KillPending())
            {
                *running = false;
                return;
            }
        }
        if (!ProcessWait::HaltWhileStopped() || !semaphore->Wait(WAIT_WITHOUT_LIMIT, woken))
        {
            if (running == nullptr && ProcessWait::KillPending())
                ProcessWait::EndProcess();
            continue;
        }
        // A process stopped during the wait halts before it acts on the count; a kill meanwhile leaves
        // the count for nobody.
        if (!ProcessWait::HaltWhileStopped())
        {
            semaphore->Release();
            if (running == nullptr)
                ProcessWait::EndProcess();
            continue;
        }
        MutexLock guard(ProcessTable::Instance().Lock());
        if (record->fastCount > 0 && record->fastCount != NO_FAST_SEM)
            --record->fastCount;
        --count;
    }
}

int OSUtil::GetFastSemValue(int32_t pid)
{
    ProcessTable& table = ProcessTable::Instance();
    MutexLock guard(table.Lock());
    ProcessTable::RecordPtr record = table.Find(pid);
    if (record == nullptr || !record->fastSemaphore)
        return 0;
    return record->fastCount;
}
