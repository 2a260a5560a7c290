#include "ProcessTable.h"

#include <atomic>

#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "ProcessRecord.h"
#include "RunnableBase.h"

namespace
{
// Both are trivially destructible, so they may be set at any time, also while the program's statics and
// the thread's own objects are being destroyed.
thread_local ProcessRecord* currentRecord = nullptr;
thread_local std::shared_ptr<ProcessRecord>* currentRecordKeeper = nullptr;
thread_local ProcessRecord* ownThreadRecord = nullptr;

std::atomic<uint32_t> nextPid{0x100};
}  // namespace

ProcessTable& ProcessTable::Instance()
{
    // Never destroyed: process threads may still look at it while the program's statics go away.
    static ProcessTable* table = new ProcessTable;
    return *table;
}

ProcessTable::RecordPtr ProcessTable::Find(int32_t pid)
{
    SharedLock guard(mapLock);
    auto it = records.find(pid);
    return it == records.end() ? nullptr : it->second;
}

ProcessTable::RecordPtr ProcessTable::FindReceiver(int32_t pid)
{
    // The owner state is read under the map's lock: while the record is in the table its owner exists,
    // and a process leaves the table before its owner may go.
    SharedLock guard(mapLock);
    auto it = records.find(pid);
    if (it == records.end() || it->second->owner->state.load() == OSUtil::STATE_ENDING)
        return nullptr;
    return it->second;
}

void ProcessTable::Enter(const RecordPtr& record)
{
    MutexLock guard(lock);
    MutexLock mapGuard(mapLock);
    records[record->pid] = record;
}

void ProcessTable::Remove(const ProcessRecord* record)
{
    RecordPtr removed;  // released after the locks
    MutexLock guard(lock);
    MutexLock mapGuard(mapLock);
    auto it = records.find(record->pid);
    if (it != records.end() && it->second.get() == record)
    {
        removed = std::move(it->second);
        records.erase(it);
    }
}

int ProcessTable::Count()
{
    SharedLock guard(mapLock);
    return static_cast<int>(records.size());
}

void ProcessTable::ForEach(const std::function<void(const RecordPtr&)>& visit)
{
    MutexLock guard(lock);
    SharedLock mapGuard(mapLock);
    for (const auto& entry : records)
        visit(entry.second);
}

int32_t ProcessTable::NewPid()
{
    uint32_t pid = nextPid.fetch_add(1, std::memory_order_relaxed);
    return pid < OSUtil::FIRST_EXTERNAL_PID ? static_cast<int32_t>(pid) : -1;
}

ProcessRecord* ProcessTable::Current()
{
    return currentRecord;
}

void ProcessTable::SetCurrent(const RecordPtr& record, bool keepAlive)
{
    std::shared_ptr<ProcessRecord>* previous = currentRecordKeeper;
    currentRecordKeeper = record == nullptr || !keepAlive ? nullptr : new std::shared_ptr<ProcessRecord>(record);
    currentRecord = record.get();
    delete previous;
}

ProcessRecord* ProcessTable::OwnThreadRecord()
{
    return ownThreadRecord;
}

void ProcessTable::SetOwnThreadRecord(ProcessRecord* record)
{
    ownThreadRecord = record;
}
