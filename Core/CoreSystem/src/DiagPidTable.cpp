#include "DiagPidTable.h"

#include "BlockMap/BlockMap.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"
#include "StateWait.h"

namespace
{
struct Table
{
    Mutex lock;
    BlockMap<int32_t> pids GUARDED_BY(lock);
};

Table& table()
{
    static Table diagnosisPids;
    return diagnosisPids;
}
}  // namespace

int32_t DiagPidTable::getDiagPid()
{
    Table& entries = table();
    MutexLock guard(entries.lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    return entries.pids.Contains(block) ? entries.pids.Get(block) : -1;
}

std::vector<int32_t> DiagPidTable::getAllDiagPids()
{
    Table& entries = table();
    MutexLock guard(entries.lock);
    std::vector<int32_t> pids;
    for (int index = 0; index < BlockMap<int32_t>::SLOT_COUNT; ++index)
        if (const auto& slot = entries.pids.SlotAt(index); slot.block != -1)
            pids.push_back(slot.value);
    return pids;
}

void DiagPidTable::registerDiagPid() { setDiagPid(OSUtil::GetCurrentBlock(), OSUtil::GetCurrentPid()); }

void DiagPidTable::unregisterDiagPid() { setDiagPid(OSUtil::GetCurrentBlock(), -1); }

void DiagPidTable::setDiagPid(int32_t block, int32_t pid)
{
    {
        Table& entries = table();
        MutexLock guard(entries.lock);
        if (pid == -1)
            entries.pids.Remove(block);
        else
            entries.pids.Insert(block, pid);
    }
    // A core main waits for its block's entry.
    StateWait::Notify();
}
