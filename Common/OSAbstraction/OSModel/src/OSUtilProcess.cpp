#include <cstring>
#include <mutex>

#include "Assertion.h"
#include "InterruptProcess.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "ProcessThread.h"
#include "QueueElement.h"
#include "RunnableObject.h"
#include "SigProcessCtrl.h"
#include "Semaphore.h"
#include "StateWait.h"
#include "Thread.h"

namespace
{
constexpr int INTERRUPT_PRIORITY = 25;
constexpr int FAST_SEM_MAXIMUM = 1000;
constexpr uint32_t EXECUTING_POLL_MS = 4;

ThreadPriority hostPriority(int priority)
{
    if (priority <= 23)
        return ThreadPriority::Highest;
    if (priority == 24)
        return ThreadPriority::AboveNormal;
    if (priority == 25)
        return ThreadPriority::Normal;
    if (priority == 26)
        return ThreadPriority::BelowNormal;
    return ThreadPriority::Lowest;
}

// Makes the record and its thread, enters it and opens the thread's gate; -1 when no thread can be
// made. The thread itself waits at the start gate of the OS model while the process is stopped.
int32_t createProcess(RunnableBase* owner, const char* name, uint32_t stackSize, int priority, int32_t block,
                      int32_t userValue, void (*entry)(), uint32_t period)
{
    auto record = std::make_shared<ProcessRecord>();
    record->pid = ProcessTable::Instance().NewPid();
    if (record->pid == -1)
        return -1;
    record->kind = entry == nullptr ? OSUtil::ProcessKind::OBJECT
                   : period == 0    ? OSUtil::ProcessKind::INTERRUPT
                                    : OSUtil::ProcessKind::PERIODIC_INTERRUPT;
    if (entry == nullptr)
    {
        record->fastCount = OSUtil::NO_FAST_SEM;
    }
    else
    {
        record->fastSemaphore = std::make_unique<Semaphore>(0, FAST_SEM_MAXIMUM);
        record->fastCount = 0;
    }
    record->owner = owner;
    std::strncpy(record->name, name == nullptr ? "" : name, OSUtil::MAX_NAME_LENGTH);
    record->block = block == 0 ? OSUtil::GetCurrentBlock() : block;
    record->userValue = userValue;
    record->period = period;
    record->entry = entry;

    auto* handed = new std::shared_ptr<ProcessRecord>(record);
    record->thread = std::make_unique<Thread>(
        entry == nullptr ? &ProcessThread::RunObject : &ProcessThread::RunInterrupt, handed, stackSize, record->name);
    if (!record->thread->IsValid())
    {
        delete handed;
        return -1;
    }
    record->thread->SetPriority(hostPriority(priority));
    ProcessTable::Instance().Enter(record);
    record->thread->Resume();
    return record->pid;
}

int32_t createInterruptProcess(InterruptProcess* owner, uint32_t periodMs, const char* name, uint32_t stackSize,
                               int32_t block, int32_t userValue)
{
    owner->state = OSUtil::STATE_CREATED;
    int32_t pid = createProcess(owner, name, stackSize, INTERRUPT_PRIORITY, block, userValue,
                                owner->entryFunction(), periodMs);
    if (pid > 0)
    {
        auto* start = new SigProcessCtrl();
        start->setCommand(SigProcessCtrl::COMMAND_START);
        start->setArgument(owner);
        OSUtil::Send(start, pid);
    }
    return pid;
}

// Sends the kill request of a running process and marks it ending; or, for a process that has not
// passed its start gate or is still in onThreadStart, only marks it. Sets ended when the process is gone
// for good without its thread having to end first (it never ran).
void requestKill(const ProcessTable::RecordPtr& record, bool& ended)
{
    RunnableBase& owner = *record->owner;
    int state = owner.state.exchange(OSUtil::STATE_ENDING);
    // Already ending or killed: its thread is still on the way out, and the answer waits for it.
    if (state == OSUtil::STATE_ENDING)
        return;
    if (state == OSUtil::STATE_RUNNING)
    {
        auto* request = new SigProcessCtrl();
        request->setCommand(SigProcessCtrl::COMMAND_KILL);
        QueueElement* element = QueueElement::MakeCopy(*request);
        request->free();
        if (element != nullptr)
        {
            element->destination = record->pid;
            element->sender = OSUtil::GetCurrentPid();
            if (!record->queue.Append(element))
                QueueElement::Free(element);
        }
        record->requestKill();
        return;
    }
    record->requestKill();
    std::lock_guard<std::mutex> lock(record->controlMutex);
    if (!record->passedGate)
    {
        // Never ran: it is gone at once; its thread only frees its queue.
        ProcessTable::Instance().Remove(record.get());
        ended = true;
    }
}
}  // namespace

int32_t OSUtil::CreateProcess(RunnableObject* owner, const char* name, uint32_t stackSize, int priority,
                              int32_t block, int32_t userValue)
{
    int none = STATE_NO_PROCESS;
    if (owner == nullptr || !owner->state.compare_exchange_strong(none, STATE_CREATED))
        return 0;
    return createProcess(owner, name, stackSize, priority, block, userValue, nullptr, 0);
}

int32_t OSUtil::CreateInterruptProcess(InterruptProcess* owner, const char* name, uint32_t stackSize,
                                       int32_t block, int32_t userValue)
{
    return createInterruptProcess(owner, 0, name, stackSize, block, userValue);
}

int32_t OSUtil::CreateInterruptProcess(InterruptProcess* owner, uint32_t periodMs, const char* name,
                                       uint32_t stackSize, int32_t block, int32_t userValue)
{
    return createInterruptProcess(owner, periodMs, name, stackSize, block, userValue);
}

void OSUtil::StartProcess(int32_t pid)
{
    ProcessTable& table = ProcessTable::Instance();
    MutexLock guard(table.Lock());
    ProcessTable::RecordPtr record = table.Find(pid);
    if (record == nullptr || record->isExternal() || record->kind == ProcessKind::INTERRUPT)
        return;
    if (record->suspendCount > 0 && record->owner->state != STATE_ENDING)
    {
        if (--record->suspendCount == 0)
            record->notifyResumed();
    }
}

void OSUtil::StopProcess(int32_t pid)
{
    ProcessTable& table = ProcessTable::Instance();
    MutexLock guard(table.Lock());
    ProcessTable::RecordPtr record = table.Find(pid);
    if (record == nullptr || record->isExternal() || record->kind == ProcessKind::INTERRUPT)
        return;
    if (record->owner->state != STATE_ENDING)
    {
        ++record->suspendCount;
        // A waiting interrupt thread halts at once, not only at its next call.
        record->wakeInterrupt();
    }
}

bool OSUtil::KillProcess(int32_t pid, uint32_t timeoutMs)
{
    ProcessTable& table = ProcessTable::Instance();
    ProcessTable::RecordPtr record;
    bool ended = false;
    {
        MutexLock guard(table.Lock());
        record = table.Find(pid);
        if (record == nullptr)
            return true;
        // An external process has no thread of its own to end.
        if (record->isExternal())
            return false;
        requestKill(record, ended);
    }
    // A process that kills itself ends when its own loop takes the request; it cannot wait for that.
    if (record.get() == ProcessTable::Current())
        return ended;
    return record->thread->Wait(timeoutMs) || ended;
}

bool OSUtil::KillProcess(int32_t pid)
{
    return KillProcess(pid, WAIT_INFINITE);
}

bool OSUtil::WaitForExecuting(RunnableBase* owner, uint32_t timeoutMs, bool panicOnTimeout)
{
    // Woken when a process enters its running state; the time-out is that of time-out/4 looks 4 ms
    // apart, and at least one.
    const uint32_t periods = timeoutMs / EXECUTING_POLL_MS;
    const uint32_t limitMs = (periods == 0 ? 1 : periods) * EXECUTING_POLL_MS;
    if (StateWait::WaitUntil([owner] { return owner->state == STATE_RUNNING; }, limitMs))
        return true;
    if (panicOnTimeout)
        PANIC("OSUtil::WaitForExecuting: Timeout! RunnableObject not executing.");
    return false;
}
