/*
 * Grants device locks to the sequences of all blocks from one instance. Locked actions arrive in
 * envelopes, wait in a queue and are started once each lock they need is held under their cookie.
 * When the inner composite comes back, the locks are released, the action is returned to its
 * locking device and the queue is walked again. Exceptions go to the front of the queue, and an
 * interrupted action stays in it to be started again. The queue holds one action per cookie, which
 * is how a returning composite finds its action.
 */
#include "OpSeqDeviceLockingMaster.h"

#include "Assertion.h"
#include "OSUtilSignal.h"
#include "OpSeqActionDumpState.h"
#include "OpSeqActionException.h"
#include "OpSeqActionLocked.h"
#include "OpSeqActionMasterLock.h"
#include "OpSeqActionUnlock.h"
#include "OpSeqDeviceLocking.h"
#include "Trace.h"

#include <algorithm>
#include <sstream>

namespace
{
TraceScope applyLocksScope("OpSeqDeviceLockingApplyLocks");
TraceScope queuedActionScope("OpSeqDeviceLockingQueuedAction");
TraceScope removeLockScope("OpSeqDeviceLockingRemoveLock");
TraceScope runActionScope("OpSeqDeviceLockingRunAction");

// Whether the extra listings of the scope are on for the calling block.
bool blockListingsEnabled(const TraceScope& scope)
{
    if ((scope.getMask() & TraceScope::BLOCK) == 0)
        return false;
    TraceBlockMasks masks;
    scope.copyBlockMasks(masks);
    return TraceIsMaskEnabled(TraceScope::BLOCK, masks);
}

std::string lockName(const LockKey& key)
{
    std::string text;
    OpSeqDeviceLockingMaster::appendLockName(text, key.device->getName(), key.index);
    return text;
}
}  // namespace

OpSeqDeviceLockingMaster::OpSeqDeviceLockingMaster() : OpSeqDeviceGeneric(false, 1, "DeviceLockingChief", false, false)
{
}

OpSeqDeviceLockingMaster::~OpSeqDeviceLockingMaster()
{
    leaveHost();
}

OpSeqDeviceLockingMaster* OpSeqDeviceLockingMaster::instance()
{
    static OpSeqDeviceLockingMaster master;
    return &master;
}

void OpSeqDeviceLockingMaster::setDeviceHasBeenAdded()
{
    if (deviceHasBeenAdded)
    {
        PANIC("OpSeqDeviceLockingMaster::setDeviceHasBeenAdded");
        return;
    }
    deviceHasBeenAdded = true;
}

// Brings the master back to its state without a host. Queued actions are freed, not returned, and
// clearing the host id lets initPhase1 set a new one without a panic.
void OpSeqDeviceLockingMaster::leaveHost()
{
    for (OpSeqActionLocked* action : actionQueue)
        action->free();
    actionQueue.clear();
    lockTable.clear();
    clearHostPid();
    deviceHasBeenAdded = false;
}

// The base class has to record the host first, because the woken devices check it before they send
// anything.
void OpSeqDeviceLockingMaster::initPhase1(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase1(signal);
    OpSeqDeviceLocking::masterHasHost();
}

// Two array names get their index: ValveArray with 3 becomes ValveArray[3], while another device
// with index 3 shows its bare name. A null name adds nothing.
void OpSeqDeviceLockingMaster::appendLockName(std::string& text, const char* deviceName, int32_t index)
{
    const std::string name = deviceName != nullptr ? deviceName : "";
    text += name;
    if (name == "ValveArray" || name == "VialArray")
        text += "[" + std::to_string(index) + "]";
}

OpSeqActionLocked* OpSeqDeviceLockingMaster::findLockAction(const OpSeqCookie& cookie)
{
    for (OpSeqActionLocked* action : actionQueue)
        if (action->isSameCookie(cookie))
            return action;
    return nullptr;
}

void OpSeqDeviceLockingMaster::receiveSignal(SigBase* signal)
{
    auto* envelope = signalCast<OpSeqActionMasterLock>(signal);
    if (envelope == nullptr)
    {
        OpSeqDeviceGeneric::receiveSignal(signal);
        return;
    }
    OpSeqAction* item = envelope->takeActionItem();
    envelope->free();
    // The exception is tested first because it is also a locked action and would match the next
    // branch.
    if (auto* exception = signalCast<OpSeqActionException>(item))
    {
        // A second action with the same cookie would make findLockAction ambiguous, so it is
        // refused and the queued one stays.
        if (findLockAction(exception->getCookie()) != nullptr)
        {
            PANIC("FAILED: findLockAction( pException->getCookie() )");
            returnToLocking(exception, OpSeqAction::RE_DEVICE_LOCKED);
            return;
        }
        actionQueue.push_front(exception);
        runActions();
    }
    else if (auto* locked = signalCast<OpSeqActionLocked>(item))
    {
        if (findLockAction(locked->getCookie()) != nullptr)
        {
            PANIC("FAILED: findLockAction( pLockAction->getCookie() )");
            returnToLocking(locked, OpSeqAction::RE_DEVICE_LOCKED);
            return;
        }
        locked->takeJustExecuted();
        actionQueue.push_back(locked);
        runActions();
        if (blockListingsEnabled(queuedActionScope))
            for (auto it = actionQueue.rbegin(); it != actionQueue.rend(); ++it)
                if (!(*it)->isStarted())
                    TRACE_FORCE_STREAM("== " << (*it)->describe());
    }
    else if (auto* unlock = signalCast<OpSeqActionUnlock>(item))
    {
        // A lock missing from the table is accepted without complaint. The unlock is answered with
        // 0 in each case, even when its cookie is not the holder's.
        auto entry = lockTable.find(unlock->getLock());
        if (entry != lockTable.end())
        {
            const std::string text = "OpSeq - Unlock dev: " + lockName(entry->first);
            if (!entry->second.isSame(unlock->getCookie()))
            {
                // The holder keeps its lock.
                PANIC((text + " --> NOT owner").c_str());
            }
            else
            {
                TRACE_STREAM(removeLockScope, 1, text);
                lockTable.erase(entry);
            }
        }
        returnToLocking(unlock, 0);
        // The freed lock may be the one a queued action waits for, so the queue is walked again.
        runActions();
    }
    else if (signalCast<OpSeqActionDumpState>(item) != nullptr)
    {
        dumpState();
        returnToLocking(item, 0);
    }
    else if (item != nullptr)
    {
        removeLocks(item);
        runActions();
    }
    else
    {
        PANIC("Unknown nested signal");
    }
}

// Takes the locks one by one and stops at the first held by another sequence. Locks entered before
// that stay under the action's cookie: needing A, B and C with B taken elsewhere, it keeps A and
// does not look at C. The next try passes A as its own.
bool OpSeqDeviceLockingMaster::applyLocks(OpSeqActionLocked* action)
{
    TraceFlowGuard flow(applyLocksScope);
    for (const LockKey& key : action->getLocks())
    {
        auto entry = lockTable.find(key);
        if (entry == lockTable.end())
        {
            lockTable.emplace(key, action->getCookie());
            TRACE_STREAM(applyLocksScope, 1, "OpSeq - Locked " << action->describe() << " dev: " << lockName(key));
            continue;
        }
        if (!entry->second.isSame(action->getCookie()))
            return false;
    }
    return true;
}

void OpSeqDeviceLockingMaster::releaseLocks(OpSeqActionLocked* action, bool trace)
{
    TraceFlowGuard flow(removeLockScope);
    for (const LockKey& key : action->getLocks())
    {
        auto entry = lockTable.find(key);
        if (entry == lockTable.end())
            continue;
        const std::string text = "OpSeq - Unlocked " + action->describe() + " dev: " + lockName(key);
        if (entry->second.isSame(action->getCookie()))
        {
            if (trace)
                TRACE_STREAM(removeLockScope, 1, text);
            lockTable.erase(entry);
        }
        else if (trace)
        {
            TRACE_STREAM(removeLockScope, 1, text << " --> NOT owner!");
        }
    }
}

// Walks the queue from front to back and starts each action whose locks can be had; one that
// cannot get them does not stop those behind it. receiveSignal calls it after a change to the
// queue or the locks.
void OpSeqDeviceLockingMaster::runActions()
{
    for (auto it = actionQueue.begin(); it != actionQueue.end();)
    {
        OpSeqActionLocked* action = *it;
        if (action->isStarted())
        {
            ++it;
            continue;
        }
        if (applyLocks(action))
        {
            TRACE_STREAM(runActionScope, 1, "OpSeq - Started " << action->describe());
            action->start();
            ++it;
            continue;
        }
        if (action->isFailIfLocked())
        {
            // applyLocks may have taken some of the locks before it failed. They have to go, since
            // this action leaves the queue and nothing would release them later.
            releaseLocks(action, false);
            it = actionQueue.erase(it);
            returnToLocking(action, OpSeqAction::RE_DEVICE_LOCKED);
            continue;
        }
        ++it;
    }
}

void OpSeqDeviceLockingMaster::removeLocks(OpSeqAction* returned)
{
    OpSeqActionLocked* action = findLockAction(returned->getCookie());
    if (action == nullptr)
    {
        PANIC("Attempt to remove unknown lock");
        // Nothing waits for it any more.
        returned->free();
        return;
    }
    releaseLocks(action, true);
    // The inner composite is back with its action.
    action->clearStarted();
    // An interrupted action stays queued, without its locks and no longer started, so the
    // runActions call that follows in receiveSignal can start it again. An exception is not
    // repeated and goes back like a finished action.
    if (returned->getReply() == OpSeqAction::RE_INTERRUPTED && signalCast<OpSeqActionException>(action) == nullptr)
        return;
    actionQueue.erase(std::find(actionQueue.begin(), actionQueue.end(), action));
    returnToLocking(action, returned->getReply());
}

// Consumer and addressee were set by sendToMaster and name the locking device and its process. The
// envelope goes there, and that device then handles the item by its type.
void OpSeqDeviceLockingMaster::returnToLocking(OpSeqAction* action, int32_t result)
{
    SigConsumer* device = action->getConsumer();
    const int32_t host = action->getAddressee();
    auto* envelope = new OpSeqActionMasterLock(action, result);
    envelope->setConsumer(device);
    OSUtil::Send(envelope, host);
}

void OpSeqDeviceLockingMaster::dumpState()
{
    OpSeqDeviceGeneric::dumpState();
    std::ostringstream text;
    text << "   *** Running Actions ***\n";
    for (OpSeqActionLocked* action : actionQueue)
        if (action->isStarted())
            text << "   " << action->describe() << "\n";
    text << "   *** Pending Actions ***\n";
    for (OpSeqActionLocked* action : actionQueue)
        if (!action->isStarted())
            text << "   " << action->describe() << "\n";
    text << "   *** Currently Locked ***\n";
    for (const auto& [key, holder] : lockTable)
        text << "   " << lockName(key) << " - " << key.name << "\n";
    TRACE_FORCE_STREAM(text.str());
}

// Actions in envelopes are served from the master's own queue and do not enter the channel storage
// from which doAction is called.
void OpSeqDeviceLockingMaster::doAction(uint32_t, bool)
{
    PANIC("doAction should be called never ever");
}
