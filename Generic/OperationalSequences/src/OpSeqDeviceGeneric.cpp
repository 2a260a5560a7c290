/*
 * Keeps, for each channel of a device, a stack of the running sequence's actions with waiting
 * requests behind it. sigHandler takes both new requests and returning sub-actions: a request is
 * refused, queued or pushed to the front and started, while a returning sub-action raises the
 * front entry's state and leads to the next doAction call. An action thus runs as a state machine
 * that ends with finishAction, which answers the requester and may start the next waiting entry.
 * Locks held by cookie and an abort flag decide which requests get in. sendAction addresses the
 * host process that initPhase1 records.
 */
#include "OpSeqDeviceGeneric.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "EventController.h"
#include "OSUtilProcessInfo.h"
#include "OpSeqActionComposite.h"
#include "OpSeqActionGeneric.h"
#include "OpSeqDeviceProcess.h"
#include "SignalType.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(OpSeqDeviceGeneric, OpSeqDevice, SignalType::KIND_OTHER, "OpSeqDeviceGeneric")

namespace
{
TraceScope deviceScope("OpSeqDeviceGeneric");

// Whether the extra listings of the scope are on for the calling block.
bool blockListingsEnabled()
{
    if ((deviceScope.getMask() & TraceScope::BLOCK) == 0)
        return false;
    TraceBlockMasks masks;
    deviceScope.copyBlockMasks(masks);
    return TraceIsMaskEnabled(TraceScope::BLOCK, masks);
}
}  // namespace

OpSeqDeviceGeneric::OpSeqDeviceGeneric(bool queueForeignRequests, uint32_t channelCount, const char* name,
                                       bool lockable, bool keepsTotab)
    : channelCount(channelCount),
      queueForeignRequests(queueForeignRequests),
      name(name != nullptr ? name : ""),
      lockable(lockable),
      keepsTotab(keepsTotab),
      channels(channelCount),
      lockCookies(channelCount, OpSeqCookie::nullCookie())
{
}

OpSeqDeviceGeneric::~OpSeqDeviceGeneric() = default;

bool OpSeqDeviceGeneric::handleTimePatternSig(TimePatternSig*)
{
    return false;
}

bool OpSeqDeviceGeneric::handleTotabSignal(TotabSignal*)
{
    return false;
}

bool OpSeqDeviceGeneric::handleListSignal(ListSignal*)
{
    return false;
}

void OpSeqDeviceGeneric::handleTagEventSig(TagEventSig*) {}
void OpSeqDeviceGeneric::handleTagDataCmdSig(TagDataCmdSig*) {}
void OpSeqDeviceGeneric::handleEvent(EventSignal*) {}

// The process that runs phase 1 becomes the host. A host id of -1 means none yet; when one is
// already set, the call panics and keeps it.
void OpSeqDeviceGeneric::initPhase1(InitSignal*)
{
    if (hostPid != -1)
    {
        PANIC(("HostPid is already set: device=" + name).c_str());
        return;
    }
    hostPid = OSUtil::GetCurrentPid();
}

void OpSeqDeviceGeneric::initPhase2(InitSignal*) {}
void OpSeqDeviceGeneric::initPhase3(InitSignal*) {}
void OpSeqDeviceGeneric::initPhase4(InitSignal*) {}
void OpSeqDeviceGeneric::initPhase5(InitSignal*) {}
void OpSeqDeviceGeneric::initPhase6(InitSignal*) {}
void OpSeqDeviceGeneric::deinitPhase1(DeInitSignal*) {}
void OpSeqDeviceGeneric::deinitPhase2(DeInitSignal*) {}
void OpSeqDeviceGeneric::deinitPhase3(DeInitSignal*) {}
void OpSeqDeviceGeneric::deinitPhase4(DeInitSignal*) {}
void OpSeqDeviceGeneric::deinitPhase5(DeInitSignal*) {}
void OpSeqDeviceGeneric::deinitPhase6(DeInitSignal*) {}

bool OpSeqDeviceGeneric::postponeInit(InitSignal*)
{
    return false;
}

bool OpSeqDeviceGeneric::isLockable()
{
    return lockable;
}

bool OpSeqDeviceGeneric::keepsTotabSignal()
{
    return keepsTotab;
}

// Panics and returns false for a channel outside 0 to channelCount - 1; callers still have to
// leave on false.
bool OpSeqDeviceGeneric::validChannel(uint32_t channel, const char* panicText)
{
    if (channel < channelCount)
        return true;
    PANIC(panicText);
    return false;
}

// Gives the entry that the state methods work on; an illegal or empty channel panics and yields
// null. Use the pointer at once, because removing entries from the deque can invalidate it.
OpSeqDeviceGeneric::StateEntry* OpSeqDeviceGeneric::frontEntry(uint32_t channel, const char* operation)
{
    const std::string prefix = std::string("OpSeqDeviceGeneric::") + operation + "(): ";
    if (!validChannel(channel, (prefix + "illegal device").c_str()))
        return nullptr;
    if (channels[channel].empty())
    {
        PANIC((prefix + "storage empty").c_str());
        return nullptr;
    }
    return &channels[channel].front();
}

OpSeqAction* OpSeqDeviceGeneric::getCurrentAction(uint32_t channel)
{
    const std::string where = "' " + std::to_string(channel);
    if (channel >= channelCount)
    {
        PANIC(("OpSeqDeviceGeneric::getCurrentAction(): illegal device '" + name + where).c_str());
        return nullptr;
    }
    if (channels[channel].empty())
    {
        PANIC(("OpSeqDeviceGeneric::getCurrentAction(): storage empty '" + name + where).c_str());
        return nullptr;
    }
    return channels[channel].front().action;
}

OpSeqAction* OpSeqDeviceGeneric::getReturnedAction(uint32_t channel)
{
    const std::string where = "' " + std::to_string(channel);
    if (channel >= channelCount)
    {
        PANIC(("OpSeqDeviceGeneric::getReturnedAction(): illegal device '" + name + where).c_str());
        return nullptr;
    }
    if (channels[channel].empty())
    {
        PANIC(("OpSeqDeviceGeneric::getReturnedAction(): storage empty '" + name + where).c_str());
        return nullptr;
    }
    return channels[channel].front().returnedAction;
}

void OpSeqDeviceGeneric::deleteReturnedAction(uint32_t channel)
{
    if (getReturnedAction(channel) == nullptr)
        return;
    StateEntry& entry = channels[channel].front();
    entry.returnedAction->free();
    entry.returnedAction = nullptr;
}

int32_t OpSeqDeviceGeneric::getState(uint32_t channel)
{
    StateEntry* entry = frontEntry(channel, "getState");
    return entry != nullptr ? entry->state : 0;
}

void OpSeqDeviceGeneric::setState(int32_t value, uint32_t channel)
{
    if (StateEntry* entry = frontEntry(channel, "setState"))
        entry->state = value;
}

void OpSeqDeviceGeneric::incState(uint32_t channel)
{
    if (StateEntry* entry = frontEntry(channel, "incState"))
        ++entry->state;
}

void OpSeqDeviceGeneric::decState(uint32_t channel)
{
    if (StateEntry* entry = frontEntry(channel, "decState"))
        --entry->state;
}

bool OpSeqDeviceGeneric::isIdle(uint32_t channel)
{
    if (!validChannel(channel, "OpSeqDeviceGeneric::isIdle(): illegal device"))
        return false;
    return channels[channel].empty();
}

uint32_t OpSeqDeviceGeneric::getNumStoredActions(uint32_t channel)
{
    if (!validChannel(channel, "OpSeqDeviceGeneric::getNumStoredActions(): illegal device"))
        return 0;
    return static_cast<uint32_t>(channels[channel].size());
}

// Tells whether the channel is locked against this cookie. An unlocked channel and one locked by
// the same sequence both give false: with a lock held by A, A gets false and B gets true.
bool OpSeqDeviceGeneric::IsLocked(const OpSeqCookie& cookie, uint32_t channel)
{
    if (!validChannel(channel, "OpSeqDeviceGeneric::IsLocked(): illegal device"))
        return false;
    const OpSeqCookie& lock = lockCookies[channel];
    return !lock.isSame(OpSeqCookie::nullCookie()) && !lock.isSame(cookie);
}

// Locks are not counted: the holder may lock again, and a single Unlock by it frees the channel.
int32_t OpSeqDeviceGeneric::Lock(const OpSeqCookie& cookie, uint32_t channel)
{
    if (!validChannel(channel, "OpSeqDeviceGeneric::Lock(): illegal device"))
        return 0;
    if (IsLocked(cookie, channel))
        return OpSeqAction::RE_DEVICE_LOCKED;
    lockCookies[channel] = cookie;
    return 0;
}

int32_t OpSeqDeviceGeneric::Unlock(const OpSeqCookie& cookie, uint32_t channel)
{
    if (!validChannel(channel, "OpSeqDeviceGeneric::Lock(): illegal device"))
        return 0;
    // A call by a sequence that does not hold the lock leaves it in place and also returns 0.
    if (!IsLocked(cookie, channel))
        lockCookies[channel] = OpSeqCookie::nullCookie();
    return 0;
}

bool OpSeqDeviceGeneric::consume(SigBase* signal)
{
    receiveSignal(signal);
    return true;
}

void OpSeqDeviceGeneric::receiveSignal(SigBase* signal)
{
    if (auto* action = signalCast<OpSeqAction>(signal))
        sigHandler(action);
    else
        signal->free();
}

void OpSeqDeviceGeneric::sendAction(OpSeqAction* action)
{
    action->sendToDevice(hostPid, this, name.c_str());
}

// Starts the front entry, which must exist, with a doAction call that signals no abort. The mode
// is switched first, so that sub-actions given this cookie by executeSubAction carry the running
// mode and pass the abort check in sigHandler.
void OpSeqDeviceGeneric::startFront(uint32_t channel)
{
    StateEntry& front = channels[channel].front();
    front.started = true;
    if (front.action->getCookie().getMode() == OpSeqCookie::MODE_ATOMIC)
        front.action->setAtomicRunning();
    doAction(channel, false);
}

// Serves two kinds of action. takeJustExecuted marks a new request, which names its channel
// itself; otherwise a sub-action is coming back, and its index holds the channel that
// executeSubAction stored.
void OpSeqDeviceGeneric::sigHandler(OpSeqAction* action)
{
    auto* generic = signalCast<OpSeqActionGeneric>(action);
    if (generic != nullptr && generic->takeJustExecuted())
    {
        // The conversion to unsigned turns a negative channel into a huge one, for example -1 into
        // 4294967295, so one comparison rejects both ends.
        const auto channel = static_cast<uint32_t>(generic->getChannel());
        if (channel >= channelCount)
        {
            // A request for a channel the device does not have: refused, the requester gets it back.
            PANIC("OpSeqDeviceGeneric::sigHandler(OpSeqAction*): illegal device");
            action->finish(OpSeqAction::RE_DEVICE_LOCKED);
            return;
        }
        std::deque<StateEntry>& entries = channels[channel];
        const StateEntry entry{action, 0, nullptr, false, false};
        // A request of the sequence at the front is a nested one and may interrupt it; with
        // another sequence's action in front the channel counts as busy.
        const bool foreign = !entries.empty() && !action->isSameCookie(entries.front().action->getCookie());
        // Steps of a sequence that already runs atomically still get in during an abort; other
        // requests are refused.
        if (aborting && action->getCookie().getMode() != OpSeqCookie::MODE_ATOMIC_RUNNING)
        {
            TRACE_STREAM(deviceScope, 1, "OpSeqDeviceGeneric::sigHandler(OpSeqAction*): aborting");
            refuseRequest(action, OpSeqAction::RE_ABORTED);
            return;
        }
        const bool locked = IsLocked(action->getCookie(), channel);
        if (locked || foreign)
        {
            // Waiting makes sense for a busy channel, because finishAction starts queued entries.
            // Unlock starts nothing, so a request stopped by a lock is refused at once.
            if (!locked && queueForeignRequests)
            {
                TRACE_STREAM(deviceScope, 1, "OpSeqDeviceGeneric::sigHandler(OpSeqAction*): pushing back:");
                TRACE_STREAM(deviceScope, 3, action->printParams(""));
                entries.push_back(entry);
                traceDumpStorage();
                return;
            }
            TRACE_STREAM(deviceScope, 1, "OpSeqDeviceGeneric::sigHandler(OpSeqAction*): locked device " << channel);
            TRACE_STREAM(deviceScope, 1, action->printParams(""));
            if (blockListingsEnabled())
                dumpState();
            refuseRequest(action, OpSeqAction::RE_DEVICE_LOCKED);
            return;
        }
        TRACE_STREAM(deviceScope, 3, "OpSeqDeviceGeneric::sigHandler(OpSeqAction*): pushing front:");
        TRACE_STREAM(deviceScope, 3, action->printParams(""));
        // A nested request goes on top of the action it interrupts: with A1 in front, A2 of the
        // same sequence gives A2, A1, and the waiting requests stay behind them.
        entries.push_front(entry);
        traceDumpStorage();
        startFront(channel);
        return;
    }

    // executeActionToSelf sets the device itself as parent. No entry waits for such an action, so
    // its return changes no state and it is just freed.
    if (action->getParent() == static_cast<void*>(this))
    {
        action->free();
        return;
    }
    const auto channel = static_cast<uint32_t>(action->getIndex());
    const char* fault = nullptr;
    if (channel >= channelCount || channels[channel].empty())
        fault = "OpSeqDeviceGeneric::sigHandler(OpSeqAction*): returning subaction - parent gone ";
    else if (!action->isSameCookie(channels[channel].front().action->getCookie()))
        fault = "OpSeqDeviceGeneric::sigHandler(OpSeqAction*): wrong cookie ";
    else if (channels[channel].front().action != action->getParent())
        fault = "OpSeqDeviceGeneric::sigHandler(OpSeqAction*): wrong parent ";
    if (fault != nullptr)
    {
        PANIC((fault + action->describe()).c_str());
        // Nothing waits for it any more.
        action->free();
        return;
    }
    std::deque<StateEntry>& entries = channels[channel];
    StateEntry& front = entries.front();
    // A result still held from an earlier sub-action is dropped, as an entry keeps just the latest
    // one.
    if (front.returnedAction != nullptr)
        front.returnedAction->free();
    front.returnedAction = action;
    // Each returning sub-action moves the state machine one step: an action started with state 0
    // sees 1 when its first sub-action is back, unless it has set another state meanwhile.
    ++front.state;
    TRACE_STREAM(deviceScope, 1, "OpSeqDeviceGeneric::sigHandler(OpSeqAction*): continuing");
    // A sub-action that did not end as done marks the whole stack of its sequence, so the
    // interrupted actions below also see the abort when they go on.
    if (action->getReply() != OpSeqAction::RA_DONE)
        for (StateEntry& other : entries)
            if (other.action->isSameCookie(action->getCookie()))
                other.abortRequested = true;
    if (front.action->getCookie().getMode() == OpSeqCookie::MODE_ATOMIC)
        front.action->setAtomicRunning();
    // The stored flag is passed, so an abort that arrived while the sub-action was away reaches
    // doAction now.
    doAction(channel, front.abortRequested);
}

void OpSeqDeviceGeneric::refuseRequest(OpSeqAction* action, int32_t resultCode)
{
    action->finish(resultCode);
}

// Starts a sub-action on behalf of the front action and drops the previous result. The cookie
// keeps it in the same sequence, and cookie, parent and index are what sigHandler checks when it
// comes back to this device.
void OpSeqDeviceGeneric::executeSubAction(OpSeqAction* action, uint32_t channel)
{
    if (!validChannel(channel, "OpSeqDeviceGeneric::executeSubAction(): illegal device"))
        return;
    TRACE_STREAM(deviceScope, 2, "OpSeqDeviceGeneric::executeSubAction(..., " << channel << ")");
    TRACE_STREAM(deviceScope, 3, action->printParams(""));
    OpSeqAction* current = getCurrentAction(channel);
    if (current == nullptr)
        return;
    deleteReturnedAction(channel);
    action->setCookie(current->getCookie());
    action->setParent(current);
    action->setIndex(static_cast<int32_t>(channel));
    action->setReplyConsumer(this);
    action->execute();
}

void OpSeqDeviceGeneric::executeActionToSelf(OpSeqAction* action)
{
    TRACE_STREAM(deviceScope, 1, "OpSeqDeviceGeneric::executeActionToSelf(OpSeqAction*)");
    TRACE_STREAM(deviceScope, 3, action->printParams(""));
    action->setParent(this);
    action->setReplyConsumer(this);
    action->execute();
}

void OpSeqDeviceGeneric::finishAction(int32_t resultCode, uint32_t channel)
{
    if (!validChannel(channel, "OpSeqDeviceGeneric::finishAction(): illegal device"))
        return;
    std::deque<StateEntry>& entries = channels[channel];
    if (entries.empty())
    {
        PANIC("OpSeqDeviceGeneric::finishAction(): storage empty");
        return;
    }
    // The pointer is kept because the entry is popped before the action goes back. The returned
    // result has to be freed first, while its entry is still in front.
    OpSeqAction* finished = entries.front().action;
    deleteReturnedAction(channel);
    entries.pop_front();
    // The next entry starts when it belongs to another sequence (the finished one's stack is done) or
    // when it is a waiting request that never started, even of the same sequence; an entry of the same
    // sequence that has started is the action the finished one interrupted and goes on when its own
    // sub-action comes back.
    const bool startNext =
        !entries.empty() && (!entries.front().started || !entries.front().action->isSameCookie(finished->getCookie()));
    // startNext is worked out before this call because it needs the finished action's cookie, and
    // here the action goes back to its requester.
    finished->finish(resultCode);
    if (startNext)
    {
        TRACE_STREAM(deviceScope, 1,
                     "OpSeqDeviceGeneric::finishAction(" << resultCode << ", " << channel
                                                         << "): finished completely, starting next");
        // With B waiting behind A1, finishing A1 starts B. With A2 above a started A1 of the same
        // sequence, finishing A2 starts nothing here.
        startFront(channel);
    }
    else
    {
        TRACE_STREAM(deviceScope, 3, "OpSeqDeviceGeneric::finishAction(" << resultCode << ", " << channel << ")");
    }
    traceDumpStorage();
}

// A param of -1 stands for the channel: on channel 2 the error then carries 2. An error number of
// 0 sends no event, and a null or empty text is not traced. The action is finished in either case.
void OpSeqDeviceGeneric::finishActionWithError(uint32_t channel, int32_t resultCode, int32_t errorNumber,
                                               const char* text, int32_t param)
{
    if (text != nullptr && text[0] != '\0')
        TRACE_STREAM(deviceScope, 1, text);
    if (errorNumber != 0)
        EventController::sendError(errorNumber, param == -1 ? static_cast<int32_t>(channel) : param);
    finishAction(resultCode, channel);
}

// Gives null when there is no result or it ended as done. For a composite that did not, its failed
// dependant is returned in place of the composite itself.
OpSeqAction* OpSeqDeviceGeneric::getFailedReturnedAction(uint32_t channel)
{
    OpSeqAction* returned = getReturnedAction(channel);
    if (returned == nullptr || returned->getReply() == OpSeqAction::RA_DONE)
        return nullptr;
    if (auto* composite = signalCast<OpSeqActionComposite>(returned))
        return composite->getFailedDependant();
    return returned;
}

// Looks at the result itself and then, if it is a composite, at its dependants. previous is used
// just for the search among dependants; a direct match leaves it alone.
OpSeqAction* OpSeqDeviceGeneric::findReturnedAction(uint32_t typeId, int32_t actionCode, OpSeqAction** previous,
                                                    uint32_t channel)
{
    OpSeqAction* returned = getReturnedAction(channel);
    if (returned == nullptr)
        return nullptr;
    if (returned->isKindOf(typeId) && returned->getActionCode() == actionCode)
        return returned;
    if (auto* composite = signalCast<OpSeqActionComposite>(returned))
        return composite->findDependant(typeId, actionCode, previous);
    return nullptr;
}

// The signal is finalized after the device has reacted, so on AbortBegin the waiting requests are
// refused before the signal goes back.
void OpSeqDeviceGeneric::abortHandler(AbortSignal* signal)
{
    if (signalCast<AbortBegin>(signal) != nullptr)
    {
        TRACE_STREAM(deviceScope, 1, "OpSeqDeviceGeneric::abortHandler(AbortBegin*)");
        abortStart();
    }
    else if (signalCast<AbortDone>(signal) != nullptr)
    {
        TRACE_STREAM(deviceScope, 1, "OpSeqDeviceGeneric::abortHandler(AbortDone*)");
        abortDone();
    }
    else
    {
        TRACE_STREAM(deviceScope, 1, "OpSeqDeviceGeneric::abortHandler(AbortEnd*)");
    }
    signal->Finalize();
}

// Splits each channel by the front entry's cookie: with A2, A1, B1 stored, B1 is refused, while A2
// and A1 stay with their abort flag set. The running action is not interrupted here; doAction gets
// the flag when the next sub-action returns.
void OpSeqDeviceGeneric::abortStart()
{
    aborting = true;
    for (std::deque<StateEntry>& entries : channels)
    {
        if (entries.empty())
            continue;
        const OpSeqCookie running = entries.front().action->getCookie();
        std::vector<OpSeqAction*> refused;
        for (auto it = entries.begin(); it != entries.end();)
        {
            if (!it->action->isSameCookie(running))
            {
                refused.push_back(it->action);
                it = entries.erase(it);
                continue;
            }
            it->abortRequested = true;
            ++it;
        }
        // Answered after the walk, so no requester gets its reply while the deque is still being
        // changed.
        for (OpSeqAction* action : refused)
            action->finish(OpSeqAction::RE_ABORTED);
    }
}

void OpSeqDeviceGeneric::abortDone()
{
    aborting = false;
}

// Clears the abort flags of the running sequence so that its next steps count as normal ones. The
// device-wide aborting flag stays as it is, and an idle channel is left alone without a panic.
void OpSeqDeviceGeneric::clearAbortingForActiveActionStack(uint32_t channel)
{
    if (!validChannel(channel, "OpSeqDeviceGeneric::finishAction(): illegal device"))
        return;
    TRACE_STREAM(deviceScope, 1, "OpSeqDeviceGeneric::clearAbortingForActiveActionStack()");
    std::deque<StateEntry>& entries = channels[channel];
    if (entries.empty())
        return;
    const OpSeqCookie running = entries.front().action->getCookie();
    for (StateEntry& entry : entries)
        if (entry.action->isSameCookie(running))
            entry.abortRequested = false;
}

void OpSeqDeviceGeneric::continuePostPonedInit()
{
    if (postponedInitHost == nullptr)
    {
        PANIC("continuePostPonedInit not allowed");
        return;
    }
    OpSeqDeviceProcess* host = postponedInitHost;
    // Cleared before the host goes on, so a second call without a new postponement panics.
    postponedInitHost = nullptr;
    host->continuePostPonedInit();
}

void OpSeqDeviceGeneric::dumpState()
{
    TRACE_FORCE_STREAM("*** Device: " << name << " ***");
    for (uint32_t channel = 0; channel < channelCount; ++channel)
    {
        const bool locked = !lockCookies[channel].isSame(OpSeqCookie::nullCookie());
        TRACE_FORCE_STREAM("   # " << channel << ", Aborting: " << (aborting ? 1 : 0) << ", Locked:   " << (locked ? 1 : 0));
        if (channels[channel].empty())
        {
            TRACE_FORCE_STREAM("   IDLE");
            continue;
        }
        TRACE_FORCE_STREAM("   ACTIVE");
        for (const StateEntry& entry : channels[channel])
            TRACE_FORCE_STREAM("   - " << entry.action->printParams(""));
    }
}

void OpSeqDeviceGeneric::traceDumpStorage()
{
    TRACE_STREAM(deviceScope, 3, "OpSeqDeviceGeneric::traceDumpStorage()");
    for (uint32_t channel = 0; channel < channelCount; ++channel)
        for (const StateEntry& entry : channels[channel])
            TRACE_STREAM(deviceScope, 3, "Device " << channel << " state " << entry.state);
}
