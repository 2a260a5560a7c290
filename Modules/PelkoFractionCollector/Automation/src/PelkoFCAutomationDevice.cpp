// The automation device's requests and actions: the fraction collection's requests become PFCAA_ actions,
// which run the robot's jobs and answer the request when they end; the transport's position reports reach
// the collection.
#include "PelkoFCAutomationDevice.h"

#include "ActionBedControl.h"
#include "BLDCDeviceCallSig.h"
#include "CTALP.h"
#include "ConcurrTrnspAct_Allocate.h"
#include "ConcurrTrnspAct_ClientConfig.h"
#include "ConcurrTrnspAct_ControlFractionValve.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "ConcurrTrnspAsyncNotification.h"
#include "DeviceBedConfigMgr.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "FractionBeginSig.h"
#include "FractionCollectionHWActionBracketSig.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionHWPositionChanged.h"
#include "FractionEndSig.h"
#include "FractionLockTraySig.h"
#include "FractionSetPositionSig.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "OpSeqActionLocked.h"
#include "PFCAA_FractionEnd.h"
#include "PFCAA_FractionStart.h"
#include "PFCAA_LockTray.h"
#include "PFCAA_TransportAllocation.h"
#include "PFCAA_TransportToPosition.h"
#include "RobotLockedAction.h"
#include "Trace.h"

#include <algorithm>

namespace
{
// Turns each hardware request of the fraction collection into an action and answers the request
// when that action ends. sigHandler keeps the request in currentRequest and queues an action that
// carries it; doAction then picks the handler for the action's type. A handler is entered at state
// 0 to start a robot job and again, at another state, when the job has come back, and it ends
// through finishAction, which puts the result into the request. The valve flag, the allocation
// handles and the last reported location live on between actions. Position reports arrive
// separately through receiveSignal and are passed on when the location has changed.
TraceScope deviceScope(PelkoFCAutomationDevice::NAME);

constexpr int32_t VALVE_TOOL = TransportPosState::TOOL_FCVALVE;
// The robot devices that a drawer job holds: transport, Z axis and bed control.
constexpr uint32_t LOCK_TRAY_MASK = 5;
constexpr int32_t COLLECTING_DELAY_CALIBRATION = 6;
constexpr int32_t ALLOCATE_JOB = 1;
constexpr int32_t RELEASE_JOB = 2;

// The address serves just as the key that targetOf compares; the target itself holds a default
// address and is told apart by posState. Tray is the one part of the key that varies: tray -1
// gives the key (-1,1,1,1,1).
PelkoFCAutomationDevice::FunctionalPosition functionalPosition(int32_t tray, int32_t id, int32_t posState,
                                                               const char* name)
{
    ODF_LocationAddress alias;
    alias.Set(tray, 1, 1, 1, 1);
    return {alias, id, TransportPosState(posState, VALVE_TOOL, name, ODF_LocationAddress())};
}
}  // namespace

// The device is built on the first call, so the name, aliases and targets exist before any INIT
// phase runs, while the logs and locations are filled in later by those phases.
PelkoFCAutomationDevice& PelkoFCAutomationDevice::instance()
{
    static PelkoFCAutomationDevice device;
    return device;
}

PelkoFCAutomationDevice::PelkoFCAutomationDevice()
    : OpSeqDeviceGeneric(false, 1, NAME, false, false), home(functionalPosition(-1, 11, 30, "FC_Home")),
      waste(functionalPosition(0, 12, 31, "FC_Waste")), rinse(functionalPosition(0, 13, 32, "FC_Rinse")),
      delaySensor(functionalPosition(0, 14, 33, "FC_DelaySensor"))
{
}

PelkoFCAutomationDevice::~PelkoFCAutomationDevice() = default;

void PelkoFCAutomationDevice::initPhase1(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase1(signal);
    collectionPid = signal->getPid("FractionCollectionProcess", true);
}

void PelkoFCAutomationDevice::initPhase2(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase2(signal);
    // The log and the counter exist from here until deinitPhase5, which is why the code that
    // writes to them tests the pointers first.
    actionsLog = std::make_unique<DiagBuffer>("PelkoFC_Actions", "%s", DIAG_RAM, 40, DIAG_TS_SECONDS, 4);
    valveCounter = std::make_unique<DiagCounter>("PTF_VALVE", DIAG_NVRAM, 0);
    // The transport's jobs of this process are this device's: the host's own "Init startup" included.
    (new ConcurrTrnspAct_ClientConfig(getHostPid(), CLIENT_NAME, CLIENT_EC_GROUP))->execute();
    // From here on the transport's position reports come in through receiveSignal, on top of the
    // position that a finished move brings back.
    registerPositionReceiver(getHostPid(), this);
    tubing.setup(*signal);
    // The bed's no-location address is reported while the valve is at no known place; it differs from
    // the unknown position's all-zero address, so the collection learns that the valve is not at its start.
    invalidLocation = DeviceBedConfigMgr::getInstance()->copyNoLocationTRURC();
}

void PelkoFCAutomationDevice::initPhase5(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase5(signal);
    // The bed publishes its home address once its built-in racks are loaded, in its INIT phase 3.
    bedHomeLocation = DeviceBedConfigMgr::getInstance()->copyHomeTRURC();
    tubing.activateTubingTag();
}

void PelkoFCAutomationDevice::deinitPhase5(DeInitSignal* signal)
{
    OpSeqDeviceGeneric::deinitPhase5(signal);
    // finishAction and actionFractionStart can still run after this; they find a null pointer and
    // leave out the log line or the count.
    actionsLog.reset();
    valveCounter.reset();
}

void PelkoFCAutomationDevice::logRequest(int32_t sigType, const char* direction, int32_t sigId)
{
    // The log belongs to the main process and is not there for the whole life of this device, so
    // an entry without a log is dropped.
    if (requestLog != nullptr)
        requestLog->enter(nullptr, sigType, direction, sigId);
}

// Takes over a request and either answers it at once or hands it to an action. Every path that
// returns the request here also has to leave currentRequest clear, or the next request would be
// logged as "missing".
void PelkoFCAutomationDevice::sigHandler(FractionCollectionHWIFSig* request)
{
    // This test comes before currentRequest is touched: during an abort a request goes straight
    // back as aborted, no action is queued and the noted request stays as it is.
    if (isAborting())
    {
        logRequest(request->getSigType(), "aborting", request->getSigId());
        request->setReply(FractionCollectionHWIFSig::REPLY_ABORTED);
        request->ReturnToSender();
        return;
    }
    // Done is preset for the paths that answer at once without a job, the delay calibration and
    // the switch activity. The other paths overwrite it, with the action's result or with the
    // refusal.
    request->setReply(FractionCollectionHWIFSig::REPLY_DONE);
    // One request at a time is expected. A pointer still set here means that the previous one has
    // not been finished; this is logged and the new request takes its place.
    if (currentRequest != nullptr)
        logRequest(0, "missing ", -2);
    currentRequest = request;
    const int32_t id = request->getSigId();
    const int32_t handle = request->getSender();
    logRequest(request->getSigType(), "receive ", id);
    TRACE_STREAM(deviceScope, 1,
                 "PelkoFCAutomationDevice::sigHandler(FractionCollectionHWIFSig): FCInternalId="
                     << id << ", sigType=" << request->getSigType() << ", HWAccessHandle=" << handle);
    // The request goes into the action, and finalizeContainedSignal takes it out again to set the
    // reply. For a fraction end the flag is turned round: closeValve 0 becomes 1, valve stays at
    // collect, and any other value becomes 0, valve leaves it.
    if (auto* begin = signalCast<FractionBeginSig>(request))
    {
        // A delay calibration is answered as done with the valve left where it is, so
        // valveInCollectPosition does not change either.
        if (begin->collectingState == COLLECTING_DELAY_CALIBRATION)
        {
            TRACE_STREAM(
                deviceScope, 1,
                "PelkoFCAutomationDevice::sigHandler(FractionCollectionHWIFSig): FC_DELAY_CALIBRATION, ignored");
            currentRequest = nullptr;
            request->ReturnToSender();
            return;
        }
        executeActionToSelf(new PFCAA_FractionStart(id, handle, request));
    }
    else if (auto* end = signalCast<FractionEndSig>(request))
        executeActionToSelf(new PFCAA_FractionEnd(id, handle, end->closeValve == 0 ? 1 : 0, request));
    else if (auto* move = signalCast<FractionSetPositionSig>(request))
    {
        // The address may be a real place on the bed or one of the functional aliases; that is
        // decided in targetOf when the action runs, not here.
        ODF_LocationAddress alias;
        alias.Set(move->tray, move->rack, move->unit, move->row, move->col);
        executeActionToSelf(new PFCAA_TransportToPosition(id, handle, alias, request));
    }
    else if (auto* lock = signalCast<FractionLockTraySig>(request))
    {
        // The drawer job is wrapped, so that the robot devices of the mask are held while it runs.
        // The inner action carries the request; the wrapper only carries the inner action.
        OpSeqActionLocked* locked = createRobotLockedAction(LOCK_TRAY_MASK, "PFCAA_LockTray");
        locked->forwardToDevice(
            new PFCAA_LockTray(id, handle, lock->lock, lock->tray, lock->rack, lock->unit, request));
        executeActionToSelf(locked);
    }
    else if (signalCast<FractionCollectionHWActivitySig>(request) != nullptr)
    {
        currentRequest = nullptr;
        request->ReturnToSender();
    }
    else
    {
        // Nothing of this module asks for the other kinds (action bracket, purge, configuration): the
        // request is refused, so that the collection's queue moves on.
        TRACE_STREAM(
            deviceScope, 1,
            "PelkoFCAutomationDevice::sigHandler(FractionCollectionHWIFSig): not served: " << request->toString());
        request->setReply(FractionCollectionHWIFSig::REPLY_FAILED);
        logRequest(request->getSigType(), "send    ", id);
        currentRequest = nullptr;
        request->ReturnToSender();
    }
}

// Called for the first step of an action and again after its sub-action, so each handler must look
// at getState itself. The five types are siblings, so the order of the tests has no effect. A new
// action type of this device needs a branch here, or it ends in the PANIC.
void PelkoFCAutomationDevice::doAction(uint32_t channel, bool)
{
    OpSeqAction* current = getCurrentAction(channel);
    if (auto* move = signalCast<PFCAA_TransportToPosition>(current))
        actionTransportToPosition(*move, channel);
    else if (auto* start = signalCast<PFCAA_FractionStart>(current))
        actionFractionStart(*start, channel);
    else if (auto* end = signalCast<PFCAA_FractionEnd>(current))
        actionFractionEnd(*end, channel);
    else if (auto* lock = signalCast<PFCAA_LockTray>(current))
        actionLockTray(*lock, channel);
    else if (auto* allocation = signalCast<PFCAA_TransportAllocation>(current))
        actionTransportAllocation(*allocation, channel);
    else
        PANIC("unknown action");
}

// A sub-action that did not come back counts as failed, so that callers never record a success
// that nobody reported.
int32_t PelkoFCAutomationDevice::returnedReply(uint32_t channel)
{
    OpSeqAction* returned = getReturnedAction(channel);
    return returned != nullptr ? returned->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
}

void PelkoFCAutomationDevice::actionFractionStart(PFCAA_FractionStart& action, uint32_t channel)
{
    TRACE_STREAM(deviceScope, 1,
                 "PelkoFCAutomationDevice::actionFractionStart(): FCInternalId=" << action.mFCInternalID);
    if (getState(channel) == 0)
    {
        // A valve that is already at collect needs no job, so a second start in a row is done at
        // once and does not raise the counter.
        if (valveInCollectPosition != 0)
        {
            finishAction(OpSeqAction::RA_DONE, channel);
            return;
        }
        // The counter goes up when the job is started, before its result is known, so a switch
        // that fails is counted too.
        executeSubAction(new ConcurrTrnspAct_ControlFractionValve(action.mClientHandle, true, true), channel);
        if (valveCounter)
            valveCounter->add(1);
        return;
    }
    // The flag follows a confirmed switch only. After a failure it stays 0, and the next fraction
    // start sends the valve job again.
    const int32_t reply = returnedReply(channel);
    if (reply == OpSeqAction::RA_DONE)
        valveInCollectPosition = 1;
    finishAction(reply, channel);
}

void PelkoFCAutomationDevice::actionFractionEnd(PFCAA_FractionEnd& action, uint32_t channel)
{
    TRACE_STREAM(deviceScope, 1, "PelkoFCAutomationDevice::actionFractionEnd(): FCInternalId=" << action.mFCInternalID);
    if (getState(channel) == 0)
    {
        // Two cases need no job: the valve is not at collect, or the request wants it to stay
        // there. With closeValve 0 the action holds 1 and ends here; with closeValve 1 it holds 0,
        // and the valve is switched if valveInCollectPosition is 1.
        if (valveInCollectPosition == 0 || action.FCValveInCollectPos == 1)
        {
            finishAction(OpSeqAction::RA_DONE, channel);
            return;
        }
        executeSubAction(
            new ConcurrTrnspAct_ControlFractionValve(action.mClientHandle, true, action.FCValveInCollectPos != 0),
            channel);
        return;
    }
    // On failure the flag keeps its old value, so a later fraction end, or the one queued after an
    // abort, tries the switch again.
    const int32_t reply = returnedReply(channel);
    if (reply == OpSeqAction::RA_DONE)
        valveInCollectPosition = action.FCValveInCollectPos;
    finishAction(reply, channel);
}

// Maps an address of the collection to a transport target. The first alias that is equal wins, so
// the order of the list matters for equal keys: (0,1,1,1,1) gives waste, state 31. Any other
// address, such as (2,1,1,3,4), becomes a plain location target that carries the address itself.
TransportPosState PelkoFCAutomationDevice::targetOf(const ODF_LocationAddress& alias) const
{
    for (const FunctionalPosition* position : {&home, &waste, &rinse, &delaySensor})
        if (position->alias == alias)
            return position->target;
    return TransportPosState(TransportPosState::LOCATION, VALVE_TOOL, "FC_CollectionPos", alias);
}

void PelkoFCAutomationDevice::actionTransportToPosition(PFCAA_TransportToPosition& action, uint32_t channel)
{
    TRACE_STREAM(deviceScope, 1,
                 "PelkoFCAutomationDevice::actionTransportToPosition(): FCInternalId=" << action.mFCInternalID);
    TRACE_STREAM(deviceScope, 1, " FC alias pos.    TRURC=(" << action.TRURC_SetPos_Alias.ToString() << ")");
    if (getState(channel) == 0)
    {
        // The target is kept in the action because the second pass, after the move, needs it for
        // requestedPosition.
        action.target = targetOf(action.TRURC_SetPos_Alias);
        TRACE_STREAM(deviceScope, 1, " FC requested pos.CTALP=(" << action.target.toString() << ")");
        auto* move = new ConcurrTrnspAct_MoveToPos(action.mClientHandle, true, action.target,
                                                   CTALP(action.target.TRURC, "FC-Automation-pos", 0), this);
        executeSubAction(move, channel);
        return;
    }
    const int32_t reply = returnedReply(channel);
    const auto* move = signalCast<ConcurrTrnspAct_MoveToPos>(getReturnedAction(channel));
    // The place reached is read whatever the reply says, since a move that failed may still have
    // changed the position. Without a returned move a default position stands in.
    const TransportPosState reached = move != nullptr ? move->Reached : TransportPosState();
    // These three positions describe the last successful move and are shown by stateText; a failed
    // move leaves them as they were.
    if (reply == OpSeqAction::RA_DONE)
    {
        aliasPosition = action.TRURC_SetPos_Alias;
        requestedPosition = action.target;
        physicalPosition = move != nullptr ? move->Target : TransportPosState();
        TRACE_STREAM(deviceScope, 1, " FC physical pos. CTALP=(" << physicalPosition.toString() << ")");
    }
    // With notify false the new location is remembered but not sent, as the requester gets its
    // answer through the reply. A later transport report of the same location is then dropped as
    // unchanged.
    updatePositionChangeToGFC(reached, false);
    finishAction(reply, channel);
}

void PelkoFCAutomationDevice::actionLockTray(PFCAA_LockTray& action, uint32_t channel)
{
    TRACE_STREAM(deviceScope, 1, "PelkoFCAutomationDevice::actionLockTray(): FCInternalId=" << action.mFCInternalID);
    int32_t reply = OpSeqAction::RA_DONE;
    if (getState(channel) == 0)
    {
        // Lock 1 locks and 0 unlocks the drawer of tray T. Any other value starts no job and falls
        // through to the end with the preset RA_DONE.
        if (action.Lock == 1 || action.Lock == 0)
        {
            const int32_t job =
                action.Lock == 1 ? ActionBedControl::JOB_DRAWER_LOCK : ActionBedControl::JOB_DRAWER_UNLOCK;
            executeSubAction(new ActionBedControl(job, this, action.T), channel);
            return;
        }
    }
    else
        reply = returnedReply(channel);
    TRACE_STREAM(deviceScope, 1, "PelkoFCAutomationDevice::actionLockTray( finished ): replyCode = " << reply);
    finishAction(reply, channel);
}

// Gets or gives back a transport allocation. A new one is asked for with handle 0 and its handle
// is read from the returned job; a release names the client's handle. The list of handles changes
// only after a successful job, and stateText reports "allocated" as long as it is not empty.
void PelkoFCAutomationDevice::actionTransportAllocation(PFCAA_TransportAllocation& action, uint32_t channel)
{
    TRACE_STREAM(deviceScope, 1,
                 "PelkoFCAutomationDevice::actionTransportAllocation(): FCInternalId="
                     << action.mFCInternalID << ", Allocate=" << static_cast<int>(action.DoAlloc));
    switch (getState(channel))
    {
    case 0:
        if (action.DoAlloc == 1)
            executeSubAction(new ConcurrTrnspAct_Allocate(ALLOCATE_JOB, 0, false, -1, -1), channel);
        else
            executeSubAction(new ConcurrTrnspAct_Allocate(RELEASE_JOB, action.mClientHandle, false, -1, -1), channel);
        return;
    default:
    {
        const int32_t reply = returnedReply(channel);
        const auto* allocation = signalCast<ConcurrTrnspAct_Allocate>(getReturnedAction(channel));
        if (action.DoAlloc == 1)
        {
            action.grantedHandle = allocation != nullptr ? allocation->handle : 0;
            if (reply == OpSeqAction::RA_DONE)
            {
                allocationHandles.push_back(action.grantedHandle);
                // A bracket request carries the granted handle back to its sender, so it has to be
                // filled in before finishAction completes the request.
                if (auto* bracket = signalCast<FractionCollectionHWActionBracketSig>(action.getRequest()))
                    bracket->first = action.grantedHandle;
            }
        }
        else if (reply == OpSeqAction::RA_DONE)
            allocationHandles.erase(
                std::remove(allocationHandles.begin(), allocationHandles.end(), action.mClientHandle),
                allocationHandles.end());
        finishAction(reply, channel);
    }
    }
}

// Common end of the handlers: it stores the result, writes the log line and completes the request
// before the base class finishes the action. The base call stays last because the steps above
// still read the current action. An action that is not of this device's family goes straight to
// the base.
void PelkoFCAutomationDevice::finishAction(int32_t resultCode, uint32_t channel)
{
    auto* action = signalCast<PelkoFCAutomationAction>(getCurrentAction(channel));
    if (action != nullptr)
    {
        action->setReply(resultCode);
        if (actionsLog)
        {
            // The prefix follows the code's value: 0 is written as "RA 0" and 3 as "RE 3".
            const std::string line = "#" + std::to_string(action->mFCInternalID) + ", " + action->getName() + ", " +
                                     (resultCode == 0 ? "RA " : "RE ") + std::to_string(resultCode) + ", " +
                                     action->printParams("") + ", ";
            actionsLog->enterString(line);
        }
        TRACE_STREAM(deviceScope, 1,
                     "PelkoFCAutomationDevice::finishAction(): FCInternalId=" << action->mFCInternalID
                                                                              << ", Reply=" << resultCode);
        finalizeContainedSignal(*action);
    }
    OpSeqDeviceGeneric::finishAction(resultCode, channel);
}

void PelkoFCAutomationDevice::finalizeContainedSignal(PelkoFCAutomationAction& action)
{
    // The valve action after an abort and the moves of instrument commands have no request. They
    // return here and so leave currentRequest, which may belong to someone else, untouched.
    FractionCollectionHWIFSig* request = action.getRequest();
    if (request == nullptr)
        return;
    request->setReply(action.getReply());
    logRequest(request->getSigType(), "send    ", request->getSigId());
    currentRequest = nullptr;
    TRACE_STREAM(deviceScope, 1,
                 "PelkoFCAutomationDevice::finalizeContainedSignal(): FCInternalId="
                     << request->getSigId() << ", sigType=" << request->getSigType()
                     << ", HWAccessHandle=" << request->getSender() << ", reply=" << request->getReply());
}

// Translates a transport position into the location that the collection knows and reports it when
// it changed. With notify false it only updates the memory of the last location.
void PelkoFCAutomationDevice::updatePositionChangeToGFC(const TransportPosState& position, bool notify)
{
    TRACE_STREAM(deviceScope, 1, NAME << ":updatePositionChangeToGFC:");
    ODF_LocationAddress location = invalidLocation;
    // A position counts if the valve tool is the one placed there, or if it is the bed's home,
    // whatever the tool. Everything else is reported as invalidLocation.
    if (position.Tool == VALVE_TOOL || position.TRURC == bedHomeLocation)
    {
        location = position.TRURC;
        if (location == bedHomeLocation)
            TRACE_STREAM(deviceScope, 1, " GFC: at home");
        else
            TRACE_STREAM(deviceScope, 1, " GFC: at TRURC=(" << location.ToString() << ")");
    }
    else
        TRACE_STREAM(deviceScope, 1, " GFC: HW IN INVALID STATE POSITION");
    if (location == lastReportedLocation)
        return;
    // This is stored before the test of notify, so the comparison above also covers locations that
    // were never sent as a message.
    lastReportedLocation = location;
    if (!notify || collectionPid == -1)
        return;
    TRACE_STREAM(deviceScope, 1, " send update to GFC");
    OSUtil::Send(new FractionCollectionHWPositionChanged(location.tray, location.rack, location.plate.unit,
                                                         location.plate.row, location.plate.column),
                 collectionPid);
}

void PelkoFCAutomationDevice::receiveSignal(SigBase* signal)
{
    auto* notification = signalCast<ConcurrTrnspAsyncNotification>(signal);
    if (notification == nullptr)
    {
        // The shell's state dump runs on the host's thread.
        if (!BLDCDeviceCallSig::receiveOnHost(signal))
            OpSeqDeviceGeneric::receiveSignal(signal);
        return;
    }
    TRACE_STREAM(deviceScope, 1, NAME << ": async notification from DeviceConcurrentTransport:");
    TRACE_STREAM(deviceScope, 1, " CTALP=(" << notification->Position.toString() << ")");
    updatePositionChangeToGFC(notification->Position, true);
    // The notification ends here and is freed after its last use. Signals of other kinds are
    // handed on above and must not be freed in this method.
    notification->free();
}

void PelkoFCAutomationDevice::abortStart()
{
    OpSeqDeviceGeneric::abortStart();
    logRequest(0, "abortStrt", 0);
    if (currentRequest != nullptr)
    {
        logRequest(currentRequest->getSigType(), "abort   ", currentRequest->getSigId());
        // Clearing the pointer keeps the first request after the abort from being logged as
        // "missing".
        currentRequest = nullptr;
    }
    // With the flag cleared, a service-done event that follows the abort does not start the move
    // to home.
    serviceModeActive = 0;
}

void PelkoFCAutomationDevice::abortDone()
{
    logRequest(0, "abortDone", -1);
    // The base ends the abort first, so the valve action queued below belongs to normal operation
    // again. It has id -1 and no request, and it ends without a job if the valve is not at
    // collect.
    OpSeqDeviceGeneric::abortDone();
    // The valve leaves the collect position after every abort.
    executeActionToSelf(new PFCAA_FractionEnd(-1, -1, 0, nullptr));
}

// Reads members that the handlers change without a lock, so it has to be called on the host's
// thread, as the shell command does.
std::string PelkoFCAutomationDevice::stateText() const
{
    return std::string("PelkoFCAutomationDevice: State:\n Is allocated=") + (allocationHandles.empty() ? "0" : "1") +
           "\n FC alias pos.    TRURC=(" + aliasPosition.ToString() + ")\n FC requested pos.CTALP=(" +
           requestedPosition.toString() + ")\n FC physical pos. CTALP=(" + physicalPosition.toString() +
           ")\n Valve to collect=" + std::to_string(valveInCollectPosition);
}
