/*
 * Answers queries about processes and lets a thread act as another process for a while. Queries by
 * pid go through readRecord or the table itself, while those about the caller read the thread's
 * current record without taking the table lock. SwitchCurrentProcess replaces that current record;
 * ReceiveAs and SendAs do so through ActingAs for one call, so that Receive and Send take the
 * other process for the caller.
 */
#include <algorithm>
#include <mutex>

#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ProcessRecord.h"
#include "ProcessTable.h"
#include "SigBase.h"

namespace
{
// Calls read with the record of pid under the table lock; answers unknown when there is none.
template <typename Result, typename Read>
Result readRecord(int32_t pid, Result unknown, Read read)
{
    ProcessTable& table = ProcessTable::Instance();
    MutexLock guard(table.Lock());
    ProcessTable::RecordPtr record = table.Find(pid);
    // The result is built while guard still holds the lock, so read must return a copy, as
    // GetProcessName does with its std::string, and no reference into the record.
    return record == nullptr ? unknown : read(*record);
}
}  // namespace

int32_t OSUtil::GetCurrentPid()
{
    ProcessRecord* record = ProcessTable::Current();
    return record == nullptr ? -1 : record->pid;
}

int32_t OSUtil::GetCurrentBlock()
{
    ProcessRecord* record = ProcessTable::Current();
    return record == nullptr ? -1 : record->block;
}

int32_t OSUtil::GetBlockOfPid(int32_t pid)
{
    return readRecord<int32_t>(pid, -1, [](const ProcessRecord& record) { return record.block; });
}

bool OSUtil::HasQueuedSignals(int32_t pid)
{
    return readRecord<bool>(pid, false, [](const ProcessRecord& record) { return !record.queue.IsEmpty(); });
}

std::string OSUtil::GetProcessName(int32_t pid)
{
    if (pid == -1)
        pid = GetCurrentPid();
    return readRecord<std::string>(pid, "NoProcessName", [](const ProcessRecord& record) { return std::string(record.name); });
}

OSUtil::ProcessKind OSUtil::GetProcessKind(int32_t pid)
{
    return readRecord<ProcessKind>(pid, ProcessKind::UNKNOWN, [](const ProcessRecord& record) { return record.kind; });
}

int OSUtil::GetProcessPriority(int32_t)
{
    return 0;
}

OSUtil::CallMode OSUtil::GetCurrentCallMode()
{
    ProcessRecord* record = ProcessTable::Current();
    return record == nullptr ? CallMode::NONE : record->callMode;
}

int32_t OSUtil::SwitchCurrentProcess(int32_t pid)
{
    int32_t previous = GetCurrentPid();
    // A pid without a record leaves the current one in place; the return value is the earlier pid
    // either way.
    if (ProcessTable::RecordPtr record = ProcessTable::Instance().Find(pid))
        ProcessTable::SetCurrent(record);
    return previous;
}

namespace
{
// Acts as another process for its lifetime; the caller is itself again also when a kill unwinds it
// from a wait meanwhile.
class ActingAs
{
public:
    explicit ActingAs(int32_t pid) : caller(OSUtil::SwitchCurrentProcess(pid)) {}
    ~ActingAs() { OSUtil::SwitchCurrentProcess(caller); }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

    const int32_t caller;
};
}  // namespace

SigBase* OSUtil::ReceiveAs(int32_t pid, const int* filter, int32_t timeoutMs)
{
    int32_t caller = 0;
    SigBase* signal = nullptr;
    {
        // The inner scope ends the switch before the signal changes owner; the caller's pid is
        // copied out because acting is gone by then.
        ActingAs acting(pid);
        caller = acting.caller;
        signal = Receive(filter, timeoutMs);
    }
    // Receive made the process of pid the owner, so ownership has to pass on to the real caller.
    if (signal != nullptr)
        signal->setOwner(caller, 0);
    return signal;
}

void OSUtil::SendAs(SigBase* signal, int32_t destination, int32_t pid)
{
    ActingAs acting(pid);
    // A null signal still goes on to Send, which reports it to SignalObserver and then returns.
    if (signal != nullptr)
        signal->setOwner(pid, 0);
    Send(signal, destination);
}

int OSUtil::GetProcessCount()
{
    return ProcessTable::Instance().Count();
}

std::vector<OSUtil::tProcessEntry> OSUtil::GetProcessEntries()
{
    std::vector<tProcessEntry> entries;
    ProcessTable::Instance().ForEach([&entries](const ProcessTable::RecordPtr& record) {
        entries.push_back({record->pid, record->block, record->kernelThreadId(), record->name});
    });
    return entries;
}

std::vector<int32_t> OSUtil::GetBlockList()
{
    std::vector<int32_t> blocks;
    ProcessTable::Instance().ForEach([&blocks](const ProcessTable::RecordPtr& record) { blocks.push_back(record->block); });
    // std::unique drops only adjacent duplicates, hence the sort: blocks 3, 1, 3 become 1, 3, 3
    // and then 1, 3.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}
