// The valve's changes of mode: the local lock and unlock of the event controller and the changes that
// waited for the drive's jobs.
#include "RotaryValve.h"

#include "Assertion.h"
#include "EventController.h"
#include "EventSignal.h"
#include "CanSlaveValveSignal.h"
#include "OSUtilSignal.h"
#include "PositionClusterClientSignal.h"
#include "PositionClusterServerSignal.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "SignalHandle.h"
#include "RotaryValveModeCanSlave.h"
#include "RotaryValveModeNormal.h"
#include "RotaryValveModePositionCluster.h"
#include "RotaryValveModeTorv.h"
#include "RotaryValveTrace.h"
#include "RotaryValveTriggers.h"
#include "Trace.h"

namespace
{
TraceScope& scope = rotaryValveTrace;

constexpr int32_t EVENT_UNLOCK = 80;
constexpr int32_t EVENT_LOCK = 81;
constexpr const char* LOCAL_LOCKER = "controller";
using Torvilan = RemoteTorvilanCommandSig;
}  // namespace

// Lock and unlock of the local controller are decided by the valve itself, since they can replace
// the mode object; other ids go to the current mode.
void RotaryValve::onEvent(EventSignal& event)
{
    const int32_t id = event.getEventId();
    if (id == EVENT_UNLOCK || id == EVENT_LOCK)
        tryModeSwitch(id == EVENT_LOCK);
    else
        mode->receiveInternalEvent(id);
}

// Completes a deferred change, which shows in requestedMode differing from currentMode. While the
// mode has a pending job nothing happens, so the call may be repeated until the queue is empty.
void RotaryValve::tryModeSwitch()
{
    if (requestedMode == currentMode || mode->hasPendingJob())
        return;
    TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch() switches mode");
    switchMode();
}

// Relies on the order of the mode constants: MODE_TORV and those above it belong to remote
// lockers. requestedMode counts as well, so a valve already promised to a remote locker is
// included.
bool RotaryValve::remoteLockerInvolved() const
{
    return currentMode >= MODE_TORV || requestedMode >= MODE_TORV;
}

// Takes the local controller's lock (true) or unlock (false). The argument's type selects the
// overload, and a pointer to a signal type without an overload of its own would convert to bool
// and end up here.
void RotaryValve::tryModeSwitch(bool lock)
{
    // A valve not yet in service has nothing to lock: its start-up decides its mode.
    if (currentMode == MODE_NONE)
    {
        TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(" << (lock ? "true" : "false")
                                         << ") ignored before start-up");
        return;
    }
    if (lock)
    {
        // The local lock overrides a remote lock that still waits for the queue: that locker is refused.
        if (currentMode == MODE_NORMAL && requestedMode == MODE_TORV)
            answerHeldTorvilan(Torvilan::ERR_LOCKED);
        else if (currentMode == MODE_NORMAL && requestedMode == MODE_CAN_SLAVE)
            answerHeldCanSlave(false);
        else if (currentMode == MODE_NORMAL && requestedMode >= MODE_POSITION_MASTER)
            answerHeldPosition(false);
        // Overwrites the remote request, which is why the held signal is refused first: the
        // branches above find it through requestedMode.
        requestedMode = MODE_NORMAL_LOCKED;
        // From MODE_NORMAL the lock needn't wait for pending jobs, because switchMode() keeps the
        // mode object and its queue. The object of a remote mode is replaced, so its queue must be
        // empty first.
        if (currentMode == MODE_NORMAL || !mode->hasPendingJob())
        {
            TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(true) switches to MODE_NORMAL_LOCKED");
            switchMode();
        }
        else
        {
            TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(true) requests MODE_NORMAL_LOCKED");
            // A prepared switch would wait for a request and delay the lock. With it dropped, the
            // next call may switch at once; if other jobs remain, the request stays recorded.
            mode->abandonPreparedSwitch();
            tryModeSwitch();
        }
        return;
    }
    // The local unlock has nothing to take back from a remote locker, which gives the valve back itself.
    if (remoteLockerInvolved())
    {
        TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(false) ignored while a remote locker holds the valve");
        return;
    }
    // In MODE_NORMAL this changes nothing, so a repeated unlock has no effect.
    requestedMode = MODE_NORMAL;
    if (currentMode == MODE_NORMAL_LOCKED)
    {
        TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(false) switches to MODE_NORMAL");
        switchMode();
    }
    else
        TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(false) requests MODE_NORMAL");
}

// The calls followed by a return take over the signal. Whatever leaves the switch by break, such
// as a command outside MODE_CAN_SLAVE, is still owned here and has to be freed.
void RotaryValve::onCanSlaveSignal(CanSlaveValveSignal* signal)
{
    switch (signal->GetType())
    {
    case CanSlaveValveSignal::TYPE_LOCK:
    case CanSlaveValveSignal::TYPE_UNLOCK:
        tryModeSwitch(signal);
        return;
    case CanSlaveValveSignal::TYPE_COMMAND:
        if (currentMode == MODE_CAN_SLAVE)
        {
            mode->receiveCanSlaveValveSignal(signal);
            return;
        }
        break;
    default:
        break;
    }
    signal->free();
}

// release() empties the handle as the signal goes back, so the signal isn't disposed of here and
// can't be answered twice. With nothing held the call does nothing.
void RotaryValve::answerHeldCanSlave(bool result)
{
    if (heldCanSlave == nullptr)
        return;
    heldCanSlave->setReply(result);
    heldCanSlave.release()->ReturnToSender();
}

// The table is indexed by the mode's value, so a new mode must be added at the matching place and
// the upper bound moved with it.
const char* RotaryValve::modeName(int32_t value)
{
    static constexpr const char* NAMES[] = {"none", "MODE_NORMAL", "MODE_NORMAL_LOCKED", "MODE_TORV",
                                            "MODE_CAN_SLAVE", "MODE_POSITION_MASTER", "MODE_POSITION_SLAVE"};
    return value >= 0 && value <= MODE_POSITION_SLAVE ? NAMES[value] : "unknown";
}

// Holds the rules the three remote lockers share; lockerMode tells which modes belong to the
// caller's kind. It sets requestedMode but answers no signal, which is left to the caller.
// Example: with a job pending in MODE_NORMAL, a lock for MODE_TORV is DEFERRED; if the unlock
// arrives before the change, it finds MODE_TORV still requested and the result is WITHDRAWN.
RotaryValve::RemoteDecision RotaryValve::decideRemote(const char* kind, bool lock, int32_t lockMode,
                                                      bool (*lockerMode)(int32_t))
{
    if (!lock && currentMode == MODE_NORMAL && lockerMode(requestedMode))
    {
        // The locker gives up its lock before the valve was handed over: the lock is refused, the
        // unlock granted, and the valve stays in normal service.
        TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(" << kind << ") withdraws " << modeName(requestedMode));
        requestedMode = MODE_NORMAL;
        return RemoteDecision::WITHDRAWN;
    }
    const char* target = lock ? modeName(lockMode) : "MODE_NORMAL";
    // A lock needs a valve in normal service that isn't promised to anyone. An unlock needs a
    // valve held by this kind of locker with no change under way, so a second unlock is refused
    // while the first one waits.
    const bool accepted = lock ? currentMode == MODE_NORMAL && requestedMode == MODE_NORMAL
                               : currentMode == requestedMode && lockerMode(currentMode);
    if (!accepted)
    {
        TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(" << kind << ") rejects " << target);
        return RemoteDecision::REFUSED;
    }
    // Recorded before the queue is checked, because tryModeSwitch() recognizes a DEFERRED change
    // by it later.
    requestedMode = lock ? lockMode : MODE_NORMAL;
    if (mode->hasPendingJob())
    {
        TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(" << kind << ") requests " << target);
        return RemoteDecision::DEFERRED;
    }
    TRACE_STREAM(scope, 1, GetName() << " tryModeSwitch(" << kind << ") switches to " << target);
    return RemoteDecision::AT_ONCE;
}

// Each branch either returns the signal or keeps it in heldCanSlave until the mode has changed.
// The sender of an accepted lock therefore gets its answer when the valve is handed over, not when
// the wish is noted.
void RotaryValve::tryModeSwitch(CanSlaveValveSignal* request)
{
    SignalHandle<CanSlaveValveSignal> owned(request);
    const RemoteDecision decision =
        decideRemote("CanSlaveValveSignal", request->GetType() == CanSlaveValveSignal::TYPE_LOCK, MODE_CAN_SLAVE,
                     [](int32_t m) { return m == MODE_CAN_SLAVE; });
    switch (decision)
    {
    case RemoteDecision::REFUSED:
        owned->setReply(false);
        owned.release()->ReturnToSender();
        return;
    case RemoteDecision::WITHDRAWN:
        // Two signals go back here: the lock that was still waiting is refused, then the unlock is
        // granted.
        answerHeldCanSlave(false);
        owned->setReply(true);
        owned.release()->ReturnToSender();
        // The refusal left the service closed; the valve is free for the next master.
        OSUtil::Send(new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_AVAIL), canSlaveValveServicePid);
        return;
    case RemoteDecision::DEFERRED:
    case RemoteDecision::AT_ONCE:
        // Must be stored before switchMode(), which takes the locker's name from it and sends the
        // answer.
        heldCanSlave = std::move(owned);
        if (decision == RemoteDecision::AT_ONCE)
            switchMode();
        return;
    }
}

void RotaryValve::answerHeldPosition(bool result)
{
    if (heldPosition == nullptr)
        return;
    heldPosition->setAccepted(result);
    heldPosition.release()->ReturnToSender();
}

// Follows the CAN slave request. positionMaster chooses the mode at the time of the lock; the
// lambda accepts both position modes, so the unlock still matches if the role has changed in
// between.
void RotaryValve::tryModeSwitch(PositionClusterServerSignal* request)
{
    SignalHandle<PositionClusterServerSignal> owned(request);
    const RemoteDecision decision = decideRemote(
        "PositionClusterServerSignal", request->GetType() == PositionClusterServerSignal::TYPE_LOCK,
        positionMaster ? MODE_POSITION_MASTER : MODE_POSITION_SLAVE,
        [](int32_t m) { return m == MODE_POSITION_MASTER || m == MODE_POSITION_SLAVE; });
    switch (decision)
    {
    case RemoteDecision::REFUSED:
        owned->setAccepted(false);
        owned.release()->ReturnToSender();
        return;
    case RemoteDecision::WITHDRAWN:
        answerHeldPosition(false);
        owned->setAccepted(true);
        owned.release()->ReturnToSender();
        // The mode didn't change, so switchMode() doesn't run and can't announce the valve as
        // available; that is done here.
        OSUtil::Send(new PositionClusterServerSignal(PositionClusterServerSignal::TYPE_AVAIL), positionClusterServerPid);
        return;
    case RemoteDecision::DEFERRED:
    case RemoteDecision::AT_ONCE:
        heldPosition = std::move(owned);
        if (decision == RemoteDecision::AT_ONCE)
            switchMode();
        else if (requestedMode == MODE_NORMAL)
        {
            // No request of the gone cluster will start a prepared switch: the valve leaves without it.
            mode->abandonPreparedSwitch();
            // Switches at once if the dropped job was the last one; otherwise the unlock stays
            // held until the queue is empty.
            tryModeSwitch();
        }
        return;
    }
}

// Cluster events reach the mode object in the two position modes. One that arrives after the valve
// has left them is freed here, so a mode of another kind doesn't see it.
void RotaryValve::onPositionServerSignal(PositionClusterServerSignal* signal)
{
    switch (signal->GetType())
    {
    case PositionClusterServerSignal::TYPE_LOCK:
    case PositionClusterServerSignal::TYPE_UNLOCK:
        tryModeSwitch(signal);
        return;
    case PositionClusterServerSignal::TYPE_EVENT:
        if (currentMode == MODE_POSITION_MASTER || currentMode == MODE_POSITION_SLAVE)
        {
            mode->receivePositionClusterSignal(signal);
            return;
        }
        break;
    default:
        break;
    }
    signal->free();
}

// Carries out the requested change in a fixed order: services and triggers are informed, the old
// locker is released, the new mode object is installed, and currentMode follows last. Callers must
// have checked that the queue allows it. An unexpected combination panics and returns with
// currentMode unchanged, though the notices sent before that stay sent.
void RotaryValve::switchMode()
{
    if (requestedMode == currentMode)
        return;
    const auto hardware = static_cast<uint16_t>(trigger(RotaryValveTriggers::TORVILAN_HARDWARE));
    // A pid of -1 stands for a service that isn't there.
    if (torvilanRemoteServicePid != -1)
    {
        // The service hears of changes others cause: from MODE_CAN_SLAVE to MODE_NORMAL it gets
        // EV_LOCK(false), and for a local lock EV_LOCK(true). Its own lock and unlock are answered
        // through the held request, and the step from MODE_NONE to MODE_NORMAL gives up no lock,
        // so these send no event.
        const bool unlock = requestedMode == MODE_NORMAL && currentMode != MODE_NONE && currentMode != MODE_TORV;
        const bool lock = requestedMode == MODE_NORMAL_LOCKED || requestedMode == MODE_CAN_SLAVE ||
                          requestedMode == MODE_POSITION_MASTER || requestedMode == MODE_POSITION_SLAVE;
        if (unlock || lock)
        {
            TRACE_STREAM(scope, 1, GetName() << " switchMode() sends EV_LOCK(" << (lock ? "true" : "false")
                                             << ") to TorvilanRemoteService");
            auto* event = new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_LOCK, hardware, lock);
            event->rsid = 0;
            OSUtil::Send(event, torvilanRemoteServicePid);
        }
    }
    // The local lock is the one mode that forbids remote services; while a remote locker holds the
    // valve they count as allowed.
    if (requestedMode == MODE_NORMAL_LOCKED)
    {
        TRACE_STREAM(scope, 1, GetName() << " switchMode() sends REMOTE_SERVICES_NOT_ALLOWED_TRIGGER");
        EventController::sendTrigger(trigger(RotaryValveTriggers::REMOTE_NOT_ALLOWED));
    }
    else
    {
        TRACE_STREAM(scope, 1, GetName() << " switchMode() sends REMOTE_SERVICES_ALLOWED_TRIGGER");
        EventController::sendTrigger(trigger(RotaryValveTriggers::REMOTE_ALLOWED));
    }
    if (requestedMode == MODE_NORMAL)
    {
        // Both services are told that the valve is free, whether it comes from a remote locker, a
        // local lock or its start-up.
        if (canSlaveValveServicePid != -1)
        {
            TRACE_STREAM(scope, 1, GetName() << " switchMode() sends CanSlaveValveSignal(TYPE_AVAIL)");
            OSUtil::Send(new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_AVAIL), canSlaveValveServicePid);
        }
        if (positionClusterServerPid != -1)
        {
            TRACE_STREAM(scope, 1, GetName() << " switchMode() sends PositionClusterServerSignal(TYPE_AVAIL)");
            OSUtil::Send(new PositionClusterServerSignal(PositionClusterServerSignal::TYPE_AVAIL),
                         positionClusterServerPid);
        }
    }
    // A position master is left out on purpose of this list's effect: it gets the UNLOCK trigger,
    // as the local lock does, while a position slave gets LOCK.
    if (requestedMode == MODE_TORV || requestedMode == MODE_CAN_SLAVE || requestedMode == MODE_POSITION_SLAVE)
    {
        TRACE_STREAM(scope, 1, GetName() << " switchMode() sends LOCK_TRIGGER");
        EventController::sendTrigger(trigger(RotaryValveTriggers::LOCK));
    }
    else
    {
        TRACE_STREAM(scope, 1, GetName() << " switchMode() sends UNLOCK_TRIGGER");
        EventController::sendTrigger(trigger(RotaryValveTriggers::UNLOCK));
    }
    // Release the old locker.
    switch (currentMode)
    {
    // No remote locker holds the valve in these modes, so there's nobody to release.
    case MODE_NONE:
    case MODE_NORMAL:
    case MODE_NORMAL_LOCKED:
        break;
    case MODE_TORV:
        // The partner's own unlock is answered; without one (the local lock took the valve) the service
        // hears that the valve gave the lock up by itself.
        if (requestedMode == MODE_NORMAL_LOCKED)
        {
            TRACE_STREAM(scope, 1, GetName() << " switchMode() sends RemoteTorvilanCommandSig(TYPE_UNLOCK)");
            // A waiting unlock of the partner is granted first: the valve is given up either way.
            answerHeldTorvilan(Torvilan::OK);
            if (torvilanRemoteServicePid != -1)
                OSUtil::Send(new RemoteTorvilanCommandSig(hardware, Torvilan::UNLOCK), torvilanRemoteServicePid);
        }
        else if (requestedMode == MODE_NORMAL && heldTorvilan != nullptr)
        {
            TRACE_STREAM(scope, 1, GetName() << " switchMode() returns RemoteTorvilanCommandSig(TYPE_UNLOCK)");
            answerHeldTorvilan(Torvilan::OK);
        }
        else
        {
            PANIC("unexpected mode");
            return;
        }
        break;
    case MODE_CAN_SLAVE:
        // The locker's own unlock is answered; without one (the local lock took the valve) the service
        // hears of the unlock.
        if (heldCanSlave != nullptr && heldCanSlave->GetType() == CanSlaveValveSignal::TYPE_UNLOCK)
        {
            TRACE_STREAM(scope, 1, GetName() << " switchMode() returns CanSlaveValveSignal(TYPE_UNLOCK)");
            answerHeldCanSlave(true);
        }
        else if (requestedMode == MODE_NORMAL_LOCKED)
        {
            TRACE_STREAM(scope, 1, GetName() << " switchMode() sends CanSlaveValveSignal(TYPE_UNLOCK)");
            auto* unlock = new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_UNLOCK);
            unlock->setReply(true);
            OSUtil::Send(unlock, canSlaveValveServicePid);
        }
        else
        {
            PANIC("unexpected mode");
            return;
        }
        break;
    case MODE_POSITION_MASTER:
    case MODE_POSITION_SLAVE:
        // A held unlock is granted even if a local lock has overtaken it and requestedMode is
        // MODE_NORMAL_LOCKED by now. The service is sent an unlock of the valve's own when none is
        // held.
        if (heldPosition != nullptr && heldPosition->GetType() == PositionClusterServerSignal::TYPE_UNLOCK)
        {
            TRACE_STREAM(scope, 1, GetName() << " switchMode() returns PositionClusterServerSignal(TYPE_UNLOCK)");
            answerHeldPosition(true);
        }
        else if (requestedMode == MODE_NORMAL_LOCKED)
        {
            TRACE_STREAM(scope, 1, GetName() << " switchMode() sends PositionClusterServerSignal(TYPE_UNLOCK)");
            auto* unlock = new PositionClusterServerSignal(PositionClusterServerSignal::TYPE_UNLOCK);
            unlock->setAccepted(true);
            OSUtil::Send(unlock, positionClusterServerPid);
        }
        else
        {
            PANIC("unexpected mode");
            return;
        }
        break;
    default:
        PANIC("unexpected mode");
        return;
    }
    // Normal and locked share one mode object and its queue.
    const bool keepObject = currentMode == MODE_NORMAL || currentMode == MODE_NORMAL_LOCKED;
    switch (requestedMode)
    {
    case MODE_NORMAL:
        lockerName.clear();
        TRACE_STREAM(scope, 1, GetName() << " switchMode() switches to MODE_NORMAL, no locker");
        // make_unique finishes the new object before the assignment destroys the old one, so the
        // constructor can still read its predecessor through *mode. The same holds for the other
        // modes below.
        if (!keepObject)
            mode = std::make_unique<RotaryValveModeNormal>(*mode);
        break;
    case MODE_NORMAL_LOCKED:
        lockerName = LOCAL_LOCKER;
        TRACE_STREAM(scope, 1, GetName() << " switchMode() switches to MODE_NORMAL_LOCKED, locker " << lockerName);
        if (!keepObject)
            mode = std::make_unique<RotaryValveModeNormal>(*mode);
        break;
    case MODE_TORV:
        // A remote mode can't be entered without the lock request, which names the locker and has
        // to be answered.
        if (heldTorvilan == nullptr)
        {
            PANIC("no signal");
            return;
        }
        // Read before answerHeldTorvilan() gives the signal away. The grant is sent after the new
        // mode object is in place.
        lockerName = heldTorvilan->getModule();
        TRACE_STREAM(scope, 1, GetName() << " switchMode() switches to MODE_TORV, locker " << lockerName);
        mode = std::make_unique<RotaryValveModeTorv>(*mode);
        answerHeldTorvilan(Torvilan::OK);
        break;
    case MODE_CAN_SLAVE:
        if (heldCanSlave == nullptr)
        {
            PANIC("no signal");
            return;
        }
        lockerName = heldCanSlave->getLockerName();
        TRACE_STREAM(scope, 1, GetName() << " switchMode() switches to MODE_CAN_SLAVE, locker " << lockerName);
        mode = std::make_unique<RotaryValveModeCanSlave>(*mode);
        answerHeldCanSlave(true);
        break;
    case MODE_POSITION_MASTER:
    case MODE_POSITION_SLAVE:
        if (heldPosition == nullptr)
        {
            PANIC("no signal");
            return;
        }
        lockerName = heldPosition->getLockerText();
        TRACE_STREAM(scope, 1, GetName() << " switchMode() switches to " << modeName(requestedMode) << ", locker "
                                         << lockerName);
        // The constructor can queue an init at once if the valve has had none. *this is passed
        // because the mode needs a process for its synchronous signals.
        mode = std::make_unique<RotaryValveModePositionCluster>(*mode, requestedMode == MODE_POSITION_MASTER, *this);
        answerHeldPosition(true);
        break;
    default:
        PANIC("unexpected mode");
        return;
    }
    // Comes last because the release of the old locker and keepObject depend on the old value.
    // With both modes equal, tryModeSwitch() finds nothing left to do.
    currentMode = requestedMode;
}

void RotaryValve::answerHeldTorvilan(uint16_t code)
{
    if (heldTorvilan == nullptr)
        return;
    heldTorvilan->setReply(code);
    heldTorvilan.release()->ReturnToSender();
}

// The reply codes tell the partner the reason: a refused or withdrawn lock gets ERR_LOCKED, a
// refused unlock ERR_NOT_LOCKED. Unlike with the other two lockers, no availability signal follows
// a withdrawal.
void RotaryValve::tryModeSwitch(RemoteTorvilanCommandSig* request)
{
    SignalHandle<RemoteTorvilanCommandSig> owned(request);
    const bool lock = request->getCommand() == Torvilan::LOCK;
    const RemoteDecision decision =
        decideRemote("RemoteTorvilanCommandSig", lock, MODE_TORV, [](int32_t m) { return m == MODE_TORV; });
    switch (decision)
    {
    case RemoteDecision::REFUSED:
        owned->setReply(lock ? Torvilan::ERR_LOCKED : Torvilan::ERR_NOT_LOCKED);
        owned.release()->ReturnToSender();
        return;
    case RemoteDecision::WITHDRAWN:
        answerHeldTorvilan(Torvilan::ERR_LOCKED);
        owned->setReply(Torvilan::OK);
        owned.release()->ReturnToSender();
        return;
    case RemoteDecision::DEFERRED:
    case RemoteDecision::AT_ONCE:
        heldTorvilan = std::move(owned);
        if (decision == RemoteDecision::AT_ONCE)
            switchMode();
        return;
    }
}

// The request is either passed on together with its ownership or answered here. INIT and SWITCH
// need MODE_TORV and otherwise get ERR_NOT_LOCKED; an unknown command gets ERR_INVALID_DATA in any
// mode.
void RotaryValve::onTorvilanRequest(RemoteTorvilanCommandSig* request)
{
    const uint16_t command = request->getCommand();
    if (command == Torvilan::LOCK || command == Torvilan::UNLOCK)
    {
        tryModeSwitch(request);
        return;
    }
    if ((command == Torvilan::INIT || command == Torvilan::SWITCH) && currentMode == MODE_TORV)
    {
        mode->receiveRemoteTorvilanCommandSig(request);
        return;
    }
    request->setReply(command == Torvilan::INIT || command == Torvilan::SWITCH ? Torvilan::ERR_NOT_LOCKED
                                                                                : Torvilan::ERR_INVALID_DATA);
    request->ReturnToSender();
}

// Although taken by reference, the signal is used up: each branch returns it, hands it to the mode
// or frees it. The caller mustn't touch it afterwards.
void RotaryValve::onClusterClient(PositionClusterClientSignal& signal)
{
    switch (signal.GetType())
    {
    case PositionClusterClientSignal::TYPE_MASTER_QUERY:
        // A lock that is promised but not yet carried out already makes the answer no.
        signal.setAccepted(currentMode == MODE_NORMAL && requestedMode == MODE_NORMAL);
        signal.ReturnToSender();
        return;
    case PositionClusterClientSignal::TYPE_MASTER_ON:
        // Takes effect with the next cluster lock; a position mode that is already running keeps
        // the role it was created with.
        positionMaster = true;
        break;
    case PositionClusterClientSignal::TYPE_MASTER_OFF:
        positionMaster = false;
        break;
    case PositionClusterClientSignal::TYPE_PARTNERS_COMPLETE:
        // Distributing the target is the master's task, so in other modes the signal is freed
        // unused.
        if (currentMode == MODE_POSITION_MASTER)
        {
            mode->receivePositionClusterClientSignal(&signal);
            return;
        }
        break;
    default:
        PANIC("unexpected type");
        break;
    }
    signal.free();
}
