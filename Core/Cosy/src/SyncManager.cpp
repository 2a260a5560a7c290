#include "SyncManager.h"

#include "BlockMap/BlockMap.h"
#include "ClearSig.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "SignalHandle.h"
#include "SyncManagerSignals.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>

namespace
{
TraceScope syncScope("SyncManager");

struct SyncManagerTable
{
    Mutex lock;
    BlockMap<int32_t> byBlock GUARDED_BY(lock);
};

SyncManagerTable& syncManagers()
{
    static SyncManagerTable table;
    return table;
}

// Every sync sent in a block goes to the block's sync manager.
int32_t resolveSync(SyncSignal&)
{
    return SyncManager::pidOfBlock();
}

bool isPrivate(int32_t sync)
{
    return sync >= SyncManager::FIRST_PRIVATE_SYNC && sync <= SyncManager::LAST_PRIVATE_SYNC;
}
}  // namespace

SyncManager::SyncManager() : AppProcess("SyncManager", PRIORITY, STACK_SIZE, 0), block(OSUtil::GetCurrentBlock())
{
    SyncSignal::setSyncResolver(&resolveSync);
    SyncManagerTable& table = syncManagers();
    MutexLock guard(table.lock);
    table.byBlock.Insert(block, GetPid());
}

SyncManager::~SyncManager()
{
    {
        SyncManagerTable& table = syncManagers();
        MutexLock guard(table.lock);
        table.byBlock.Remove(block);
    }
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    for (AwaitSyncsSig* wait : waits)
        wait->free();
}

int32_t SyncManager::pidOfBlock()
{
    SyncManagerTable& table = syncManagers();
    MutexLock guard(table.lock);
    const int32_t current = OSUtil::GetCurrentBlock();
    return table.byBlock.Contains(current) ? table.byBlock.Get(current) : 0;
}

void SyncManager::sigHandler(SigBase* signal)
{
    if (auto* sync = signalCast<SyncSignal>(signal))
        onSync(sync);
    else if (auto* check = signalCast<CheckSyncSig>(signal))
        onCheck(check);
    else if (auto* await = signalCast<AwaitSyncsSig>(signal))
        onAwait(await);
    else if (auto* withDraw = signalCast<WithDrawSignal>(signal))
        onWithDraw(withDraw);
    else if (auto* clear = signalCast<ClearSig>(signal))
        onClear(clear);
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        // Sync mapping and the debug dumps are not built yet.
        command->setReplyCode(REPLY_NOT_ACCEPTED);
        command->setAck(0);
        command->ReturnToSender();
    }
    else
        handleSystemSignal(signal);
}

void SyncManager::onSync(SyncSignal* signal)
{
    SignalHandle<SyncSignal> held(signal);
    const int32_t sync = held->getSyncNumber();
    const int32_t stamp = held->getAnalysisStamp();
    TRACE_STREAM(syncScope, 1, "SYMA- sync " << sync << " ana stamp " << stamp);
    const auto waiting = std::find_if(waits.begin(), waits.end(), [&](const AwaitSyncsSig* wait) {
        return wait->getSync() == sync && wait->getAnalysisStamp() == stamp;
    });
    if (waiting != waits.end())
    {
        AwaitSyncsSig* wait = *waiting;
        waits.erase(waiting);
        wait->setAvailable(true);
        wait->ReturnToSender();
    }
    else if (!isPrivate(sync))
        history[stamp].insert(sync);
}

void SyncManager::onAwait(AwaitSyncsSig* signal)
{
    auto stamped = history.find(signal->getAnalysisStamp());
    if (stamped != history.end() && stamped->second.erase(signal->getSync()) != 0)
    {
        signal->setAvailable(true);
        signal->ReturnToSender();
        return;
    }
    waits.push_back(signal);
}

void SyncManager::onCheck(CheckSyncSig* signal)
{
    const auto stamped = history.find(signal->getAnalysisStamp());
    const bool available = stamped != history.end() &&
                           std::any_of(signal->getSyncs().begin(), signal->getSyncs().end(),
                                       [&](int32_t sync) { return stamped->second.count(sync) != 0; });
    TRACE_STREAM(syncScope, 1, "SYMA- CheckSyncSig : sync available=" << (available ? 1 : 0));
    signal->setAvailable(available);
    signal->ReturnToSender();
}

void SyncManager::onWithDraw(WithDrawSignal* signal)
{
    const int32_t requester = signal->getSender();
    const auto gone = std::remove_if(waits.begin(), waits.end(), [&](AwaitSyncsSig* wait) {
        if (wait->getSender() != requester)
            return false;
        wait->free();
        return true;
    });
    waits.erase(gone, waits.end());
    signal->ReturnToSender();
}

void SyncManager::onClear(ClearSig* signal)
{
    SignalHandle<ClearSig> held(signal);
    if (held->all)
        history.clear();
    else
        for (auto& entry : history)
            entry.second.erase(held->sync);
}
