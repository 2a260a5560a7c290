/*
 * Stands between the requesters of one block and the single locking master, and grants no locks
 * itself. Each action it receives goes to the master in an envelope, or waits in a list while the
 * master has no host. Envelopes from the master bring back either a finished locked or unlock
 * action, which is answered here, or the inner composite of a started one, which is executed here
 * and forwarded again on its return. A count of the locked and unlock actions still out holds back
 * the end of an abort.
 */
#include "OpSeqDeviceLocking.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "OpSeqActionDumpState.h"
#include "OpSeqActionLocked.h"
#include "OpSeqActionMasterLock.h"
#include "OpSeqActionUnlock.h"
#include "OpSeqBlockInstance.h"
#include "OpSeqDeviceLockingMaster.h"
#include "Trace.h"
#include "TraceFunction.h"

#include <sstream>

namespace
{
TraceScope lockingAbortScope("OpSeqDeviceLockingAbort");

// The locking devices of the blocks; a device has no process of its own, so nothing is started.
struct LockingDevices
{
    Mutex mutex;
    BlockMap<OpSeqDeviceLocking*> devices GUARDED_BY(mutex);
};

LockingDevices& lockingDevices()
{
    static LockingDevices table;
    return table;
}

int dumpLockingState(StringTokenizer&)
{
    (new OpSeqActionDumpState())->execute();
    return TraceFunction::SUCCESS;
}

TraceFunction dumpLockingStateFunction(&dumpLockingState, "OpSeqDeviceLockingDumpState");
}  // namespace

OpSeqDeviceLocking::OpSeqDeviceLocking() : OpSeqDeviceGeneric(false, 1, "DeviceLocking", false, false) {}

// Actions still waiting for the master to get a host are owned here and freed with the device.
OpSeqDeviceLocking::~OpSeqDeviceLocking()
{
    for (OpSeqAction* action : waitingForMaster)
        action->free();
}

OpSeqDeviceLocking* OpSeqDeviceLocking::instance()
{
    const int32_t block = OSUtil::GetCurrentBlock();
    LockingDevices& table = lockingDevices();
    MutexLock<Mutex> lock(table.mutex);
    if (table.devices.Contains(block))
        return table.devices.Get(block);
    auto* device = new OpSeqDeviceLocking();
    table.devices.Insert(block, device);
    return device;
}

void OpSeqDeviceLocking::destroyInstance()
{
    const int32_t block = OSUtil::GetCurrentBlock();
    OpSeqDeviceLocking* device = nullptr;
    {
        LockingDevices& table = lockingDevices();
        MutexLock<Mutex> lock(table.mutex);
        if (!table.devices.Contains(block))
            return;
        device = table.devices.Get(block);
        table.devices.Remove(block);
    }
    // Deleted after the mutex is released, so the destructor does not run while others wait for
    // the map.
    delete device;
}

// Sends each device that has a host an envelope without an item, which makes the device send its
// waiting actions from its own process. A device still without a host is passed over.
void OpSeqDeviceLocking::masterHasHost()
{
    LockingDevices& table = lockingDevices();
    MutexLock<Mutex> lock(table.mutex);
    for (int index = 0; index < BlockMap<OpSeqDeviceLocking*>::SLOT_COUNT; ++index)
    {
        const auto& slot = table.devices.SlotAt(index);
        if (slot.block == BlockMap<OpSeqDeviceLocking*>::FREE_BLOCK || slot.value->getHostPid() == -1)
            continue;
        auto* wakeUp = new OpSeqActionMasterLock();
        wakeUp->setConsumer(slot.value);
        OSUtil::Send(wakeUp, slot.value->getHostPid());
    }
}

void OpSeqDeviceLocking::receiveSignal(SigBase* signal)
{
    if (auto* envelope = signalCast<OpSeqActionMasterLock>(signal))
    {
        OpSeqAction* item = envelope->takeActionItem();
        const int32_t result = envelope->getResult();
        envelope->free();
        // An envelope without an item is the master's wake-up: it has a host now.
        if (item == nullptr)
            sendWaitingEnvelopes();
        else if (signalCast<OpSeqActionLocked>(item) != nullptr || signalCast<OpSeqActionUnlock>(item) != nullptr)
            finalizeReturnedAction(item, result);
        else if (signalCast<OpSeqActionDumpState>(item) != nullptr)
            item->free();
        else
        {
            // The inner composite of a locked action the master has started: it comes back here.
            item->setReplyConsumer(this);
            item->execute();
        }
        return;
    }
    auto* action = signalCast<OpSeqAction>(signal);
    if (signalCast<OpSeqActionLocked>(action) != nullptr || signalCast<OpSeqActionUnlock>(action) != nullptr)
    {
        sendToMaster(action, true);
        return;
    }
    if (signalCast<OpSeqActionDumpState>(action) != nullptr)
    {
        dumpState();
        sendToMaster(action, false);
        return;
    }
    // The inner composite of a locked action comes through here after its run. It is not counted,
    // because the locked action it belongs to still is.
    if (action != nullptr)
    {
        sendToMaster(action, false);
        return;
    }
    OpSeqDeviceGeneric::receiveSignal(signal);
}

void OpSeqDeviceLocking::sendToMaster(OpSeqAction* action, bool counted)
{
    // The master answers to this device in this process.
    action->setAddressee(getHostPid());
    action->setConsumer(this);
    // Counted are the actions that end in finalizeReturnedAction, which takes the count down
    // again; counting any other would keep a stored abort waiting.
    if (counted)
        ++pendingCount;
    waitingForMaster.push_back(action);
    // Sending goes through the list even when the master is ready, so actions that waited earlier
    // go out first.
    sendWaitingEnvelopes();
}

void OpSeqDeviceLocking::sendWaitingEnvelopes()
{
    if (OpSeqDeviceLockingMaster::instance()->getHostPid() == -1)
        return;
    std::vector<OpSeqAction*> ready;
    ready.swap(waitingForMaster);
    for (OpSeqAction* action : ready)
        (new OpSeqActionMasterLock(action, 0))->execute();
}

void OpSeqDeviceLocking::finalizeReturnedAction(OpSeqAction* action, int32_t result)
{
    action->finish(result);
    // With two actions out and an AbortEnd stored, the first return leaves 1 and keeps it stored;
    // the second reaches 0 and finalizes it.
    --pendingCount;
    if (storedAbort == nullptr)
        return;
    TraceFlowGuard flow(lockingAbortScope);
    if (pendingCount == 0)
    {
        AbortSignal* stored = storedAbort;
        storedAbort = nullptr;
        stored->Finalize();
        TRACE_STREAM(lockingAbortScope, 1, "OpSeqDeviceLocking::finalizeReturnedAction: abort: finalize signal");
    }
    else
    {
        TRACE_STREAM(lockingAbortScope, 1,
                     "OpSeqDeviceLocking::finalizeReturnedAction: abort: pending counter=" << pendingCount);
    }
}

// Of the abort signals just AbortEnd is held, and one at a time; with nothing pending it is
// finalized at once.
void OpSeqDeviceLocking::HandleAbortSignal(AbortSignal* signal)
{
    if (signalCast<AbortEnd>(signal) != nullptr && pendingCount != 0 && storedAbort == nullptr)
    {
        storedAbort = signal;
        TRACE_STREAM(lockingAbortScope, 1, "OpSeqDeviceLocking::HandleAbortSignal: store abort signal");
        return;
    }
    signal->Finalize();
}

void OpSeqDeviceLocking::dumpState()
{
    OpSeqDeviceGeneric::dumpState();
    std::ostringstream text;
    text << "   *** Pending Action ***\n counter = " << pendingCount << "\n";
    if (OpSeqDeviceLockingMaster::instance()->getHostPid() != getHostPid())
        text << "Total Dump State is done in other block ";
    TRACE_FORCE_STREAM(text.str());
}

// receiveSignal hands every action to the master, so none of them enters the channel storage from
// which doAction is called.
void OpSeqDeviceLocking::doAction(uint32_t, bool)
{
    PANIC("doAction should be called never ever");
}
