/*
 * Runs a rotary valve as a member of a position cluster, where a switch goes through prepare,
 * pressure limit reply, request, drive answer and done. clusterSwitchState holds the step: 0 is
 * idle, 1 waits for the pressure limit reply, 2 has reported ready, 3 is moving. Cluster events
 * enter through receivePositionClusterSignal(), which prepares, starts or drops a job;
 * receiveSlaveMessage() closes the job and reports to the server. A master also turns parameter,
 * time table and run changes into client signals and queues no move of its own at that point. Jobs
 * with FLAG_START skip the ready and request steps.
 */
#include "RotaryValveModePositionCluster.h"

#include "AppProcess.h"
#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "OSUtilSignal.h"
#include "PositionClusterClientSignal.h"
#include "PositionClusterServerSignal.h"
#include "PressureLimitSignal.h"
#include "PressureLimitTable.h"
#include "RemoteValvePositionSig.h"
#include "SignalHandle.h"
#include "SyncSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <sstream>

namespace
{
TraceScope scope("RotaryValveModePositionCluster");

constexpr int32_t STORE_REPLACE = 2;
constexpr int32_t IEV_NO_ERROR = 55;
}  // namespace

RotaryValveModePositionCluster::RotaryValveModePositionCluster(const RotaryValveMode& previous, bool master,
                                                               AppProcess& owner)
    : RotaryValveMode(previous, ":ModePositionCluster"),
      owner(owner),
      isMaster(master),
      setPath(paramPath)
{
    // Path 0 means that none is set, so without a parameter path the mode starts with path 1 as
    // its target.
    if (setPath == 0)
        setPath = 1;
    TRACE_STREAM(scope, 1, traceName << " created: " << getStateText());
    switch (state)
    {
    case UNINITIALIZED:
        // A valve without an init starts it here; initDoneTrigger follows in receiveSlaveMessage()
        // when the drive has answered.
        pressureClusterActive = true;
        sendValveInit();
        break;
    case RESET:
        PANIC("state change during reset");
        break;
    case ERROR:
    case READY:
        break;
    default:
        PANIC("unexpected state");
        break;
    }
}

RotaryValveModePositionCluster::~RotaryValveModePositionCluster()
{
    TRACE_STREAM(scope, 1, traceName << " deleted");
}

// Translates this valve's numbering into the cluster's. An empty map means that both number alike;
// with 1 mapped to 3 and 2 mapped to 1, local position 1 becomes 3. A local position missing from
// a filled map panics, so callers must pass a mapped one.
uint8_t RotaryValveModePositionCluster::toClusterPosition(uint8_t position) const
{
    if (remotePositionMap.empty())
        return position;
    const auto found = remotePositionMap.find(position);
    if (found == remotePositionMap.end())
    {
        PANIC("unexpected position");
        return 0;
    }
    return found->second;
}

// Searches the same map by its values: with 1 mapped to 3 and 2 mapped to 1, cluster position 1
// gives local 2. An unmapped number gives 0 instead of a panic, because it comes from the cluster;
// onPrepare() answers that 0 with an error.
uint8_t RotaryValveModePositionCluster::toLocalPosition(uint8_t cluster) const
{
    if (remotePositionMap.empty())
        return cluster;
    for (const auto& [local, remote] : remotePositionMap)
    {
        if (remote == cluster)
            return local;
    }
    return 0;
}

// After the synchronous send, request points to the answer. The result is true when the partner
// accepted. On a refusal the sync is taken back out of the answer and completed here, so that its
// waiting side is released.
bool RotaryValveModePositionCluster::sendToClient(int32_t type, uint8_t value, SyncSignal* sync)
{
    // The valve waits for the client's answer; the client answers in its handler at once.
    SigBase* request = new PositionClusterClientSignal(type, value, sync);
    owner.sendSynchronousSignal(request, positionClusterClientPid, true, -1);
    SignalHandle<PositionClusterClientSignal> answer(signalCast<PositionClusterClientSignal>(request));
    if (answer == nullptr)
    {
        // An answer of another type still needs an owner; this handle disposes of it at the end of
        // the block.
        SignalHandle<> other(request);
        return false;
    }
    if (answer->getAccepted())
        return true;
    TRACE_STREAM(scope, 1, traceName << " remote partner not ready");
    completeSync(answer->takeSync());
    return false;
}

// Positions go out in the cluster's numbering, so setPosition must have an entry whenever
// remotePositionMap is filled.
bool RotaryValveModePositionCluster::sendPositionToClients(SyncSignal* sync)
{
    TRACE_STREAM(scope, 1, traceName << " sends position " << int{setPosition} << " to clients");
    return sendToClient(PositionClusterClientSignal::TYPE_SWITCH, toClusterPosition(setPosition), sync);
}

// Paths go out untranslated, unlike positions; a receiving valve resolves them with
// getPathPosition().
bool RotaryValveModePositionCluster::sendPathToClients(SyncSignal* sync)
{
    TRACE_STREAM(scope, 1, traceName << " sends path " << int{setPath} << " to clients");
    return sendToClient(PositionClusterClientSignal::TYPE_SWITCH_PATH, setPath, sync);
}

// Queues the init with FLAG_START, so receivePressureLimitReply() passes it to the drive without
// asking the cluster. The state is left alone: a reset sets RESET itself, and
// receiveSlaveMessage() later tells init and reset apart by it.
void RotaryValveModePositionCluster::sendValveInit()
{
    const uint16_t limit = pressureTable->limitForSwitch(PressureLimitTable::INIT_FROM, PressureLimitTable::INIT_TO);
    TRACE_STREAM(scope, 1, traceName << " sends valve init with pressure limit " << limit);
    sendPressureLimit(PressureLimitSignal::INIT, limit);
    enqueueCommand(CMD_VALVE_INIT, 0, 0, 0, nullptr, FLAG_START);
}

// Drops the command with a trace, and without a reply to the cluster, unless the valve is READY
// and has the position. The job gets path 0, which marks it as a position job for the ready and
// done replies.
void RotaryValveModePositionCluster::sendValvePosition(uint8_t p, uint8_t flag)
{
    if (state != READY)
    {
        TRACE_STREAM(scope, 1, traceName << " doesn't send valve position when not ready");
        return;
    }
    if (positionMap.count(p) == 0)
    {
        TRACE_STREAM(scope, 1, traceName << " doesn't send valve position " << int{p} << ", the valve has none");
        return;
    }
    TRACE_STREAM(scope, 1, traceName << " sends valve position " << int{p});
    enqueueCommand(CMD_VALVE_SWITCH, getEncoderPosition(p), p, 0, nullptr, flag);
}

// The job carries two numbers, the position for the drive and the path for the replies. With path
// 2 mapped to position 5, the drive gets the encoder value of 5 while the cluster hears of path 2.
// A path without a usable position is dropped.
void RotaryValveModePositionCluster::sendValvePath(uint8_t path, uint8_t flag)
{
    if (state != READY)
    {
        TRACE_STREAM(scope, 1, traceName << " doesn't send valve path " << int{path} << " when not ready");
        return;
    }
    const uint8_t q = getPathPosition(path);
    if (q == 0 || positionMap.count(q) == 0)
    {
        TRACE_STREAM(scope, 1, traceName << " doesn't send valve path " << int{path} << ", path unknown");
        return;
    }
    TRACE_STREAM(scope, 1, traceName << " sends valve path " << int{path} << " with position " << int{q});
    enqueueCommand(CMD_VALVE_SWITCH, getEncoderPosition(q), q, path, nullptr, flag);
}

// Callers add PATH_EVENTS to the event when value is a path, and give positions in the cluster's
// numbering.
void RotaryValveModePositionCluster::reply(int32_t event, uint8_t value) const
{
    OSUtil::Send(new PositionClusterServerSignal(event, value), positionClusterServerPid);
}

// Needs a job at the front whose message hasn't gone out. The job stays in the queue with a null
// message, which marks it as sent: hasPreparedJob() and receivePressureLimitReply() test for that,
// and receiveSlaveMessage() still needs its position and path.
void RotaryValveModePositionCluster::startSwitching()
{
    ValveJob& front = jobs.front();
    // An init passes through here too but isn't counted as a switch.
    if (front.command == CMD_VALVE_SWITCH)
    {
        ++switchCount;
        if (switchCountLog != nullptr)
            switchCountLog->enter(nullptr, switchCount, int{front.position});
    }
    CanSlaveAppDataSig* message = front.message;
    front.message = nullptr;
    OSUtil::Send(message, canSlaveProxyPid);
}

// The reply is taken to belong to the front job as long as that job's message is still here. A
// reply that comes after the job was dropped or started is discarded.
void RotaryValveModePositionCluster::receivePressureLimitReply()
{
    if (jobs.empty() || jobs.front().message == nullptr)
    {
        TRACE_STREAM(scope, 1, traceName << " discards pressure limit reply");
        return;
    }
    const ValveJob& front = jobs.front();
    // FLAG_START jobs go to the drive at once. A prepared job stops at this point: the cluster
    // hears that the valve is ready, and the message stays in the queue until onRequest() starts
    // it.
    if (front.flag == FLAG_START)
    {
        TRACE_STREAM(scope, 1, traceName << " receives pressure limit reply and starts switching");
        startSwitching();
        return;
    }
    if (front.path != 0)
    {
        TRACE_STREAM(scope, 1, traceName << " receives pressure limit reply and sends RS_EV_SWITCH_PATH_READY");
        reply(RS_EV_SWITCH_READY + PATH_EVENTS, front.path);
    }
    else
    {
        TRACE_STREAM(scope, 1, traceName << " receives pressure limit reply and sends RS_EV_SWITCH_READY");
        reply(RS_EV_SWITCH_READY, toClusterPosition(front.position));
    }
    clusterSwitchState = 2;
}

// Takes the home position parameter. With 6 positions, 0 to 6 are accepted, while -1 and 7 are
// refused and change nothing. The sync is completed here or travels to the client with the
// position. A slave stores the parameter without acting on it, as its target comes through
// onRequest().
uint16_t RotaryValveModePositionCluster::receiveHomePos(int8_t position, SyncSignal* sync)
{
    TRACE_STREAM(scope, 1, traceName << " receives home pos " << int{position});
    if (position < 0 || position > getPositionCount())
    {
        completeSync(sync);
        return REPLY_OUT_OF_RANGE;
    }
    if (!isMaster)
        completeSync(sync);
    else
    {
        bool changed = updateSetPosition(position, 0);
        // The first parameter after 0 is sent even if the set position already had that value.
        // paramPosition must still hold the old value here, which is why it's overwritten at the
        // end.
        changed = changed || (paramPosition == 0 && position != 0);
        if (pathUsage == 0 && changed)
            (void)sendPositionToClients(sync);
        else
            completeSync(sync);
    }
    paramPosition = static_cast<uint8_t>(position);
    return 0;
}

// Path 0 is stored as the parameter but leaves setPath as it is. A master sends a different path,
// or the first one after 0, to its clients if paths are in use; otherwise it records the path and
// completes the sync.
uint16_t RotaryValveModePositionCluster::receiveHomePath(uint8_t path, SyncSignal* sync)
{
    TRACE_STREAM(scope, 1, traceName << " receives home path " << int{path});
    if (isMaster && path != 0)
    {
        const bool changed = path != setPath || paramPath == 0;
        setPath = path;
        if (pathUsage != 0 && changed)
            (void)sendPathToClients(sync);
        else
        {
            actualPath = path;
            completeSync(sync);
        }
    }
    else
        completeSync(sync);
    paramPath = path;
    return 0;
}

// Common step of time table, run and analysis. The order of the conditions matters: on a slave, or
// while paths are in use, updateSetPosition() isn't called and setPosition keeps its value.
void RotaryValveModePositionCluster::followSetPosition(int8_t position, uint8_t fallback)
{
    if (isMaster && pathUsage == 0 && updateSetPosition(position, fallback))
        (void)sendPositionToClients(nullptr);
}

void RotaryValveModePositionCluster::receiveTimeTableCommand(int8_t position)
{
    followSetPosition(position, 0);
}

uint16_t RotaryValveModePositionCluster::receiveTildeCommand(int16_t)
{
    return 12345;
}

void RotaryValveModePositionCluster::receivePressureForPosition(TotabSignal& command)
{
    uint16_t limit = 0;
    if (updatePressureLimits(command, limit))
    {
        TRACE_STREAM(scope, 1, traceName << " receives pressure for position and sends pressure limit " << limit);
        sendPressureLimit(PressureLimitSignal::INIT, limit);
    }
}

// Refuses a new map while a path job is at the front, because that job's position was resolved
// with the old map. A new map can move the valve although its path stays: if path 2 meant position
// 3 and now means 5, a valve at 3 goes to 5 with FLAG_START, without the cluster's prepare and
// request.
bool RotaryValveModePositionCluster::setPathMap(const std::map<uint8_t, uint8_t>& map)
{
    TRACE_STREAM(scope, 1, traceName << " sets path map " << map.size());
    if (!jobs.empty() && jobs.front().path != 0)
    {
        TRACE_STREAM(scope, 1, traceName << " rejects path map, map in use");
        return false;
    }
    RotaryValveMode::setPathMap(map);
    // A master follows its path if paths are in use and a parameter exists; a slave does if the
    // last request it took in onRequest() was for a path.
    const bool follows = isMaster ? pathUsage != 0 && paramPath != 0 : slaveUsesPath;
    const uint8_t q = getPathPosition(setPath);
    if (follows && q != 0 && q != actualPosition)
        sendValvePath(setPath, FLAG_START);
    return true;
}

void RotaryValveModePositionCluster::setPathUsage(uint8_t flag)
{
    TRACE_STREAM(scope, 1, traceName << " sets path usage " << int{flag});
    // Any value but 0 counts as on, so going from 1 to 2 is no change. The comparison needs the
    // old pathUsage and therefore stands before the base class call.
    const bool changed = (flag != 0) != (pathUsage != 0);
    RotaryValveMode::setPathUsage(flag);
    if (!isMaster || !changed)
        return;
    // When the kind of target changes, the master sends the one that now applies, unless its
    // parameter is still 0.
    if (flag != 0 && paramPath != 0)
        (void)sendPathToClients(nullptr);
    else if (flag == 0 && paramPosition != 0)
        (void)sendPositionToClients(nullptr);
}

void RotaryValveModePositionCluster::receiveInternalEvent(int32_t id)
{
    // The reset isn't over with the init: resetDoneTrigger follows when the init fails or when the
    // switch after it has ended.
    if (id == IEV_RESET)
    {
        TRACE_STREAM(scope, 1, traceName << " receives IEV_RESET and sends init");
        sendValveInit();
        state = RESET;
    }
    else if (id == IEV_NO_ERROR)
    {
        // Outside ERROR this event is ignored, so it can't cut an init or reset short by setting
        // READY.
        if (state != ERROR)
            return;
        // Must come before the resend, since sendValvePath() and sendValvePosition() drop their
        // command in other states. The resend is needed because a drive error sets actualPosition
        // to 0.
        state = READY;
        if (usesPath() && getPathPosition(setPath) != 0)
        {
            TRACE_STREAM(scope, 1, traceName << " receives IEV_NO_ERROR and resends valve path " << int{setPath});
            sendValvePath(setPath, FLAG_START);
        }
        else
        {
            TRACE_STREAM(scope, 1, traceName << " receives IEV_NO_ERROR and resends valve position " << int{setPosition});
            sendValvePosition(setPosition, FLAG_START);
        }
    }
    else
        PANIC("unexpected event");
}

void RotaryValveModePositionCluster::startAnalysis(int8_t position)
{
    // Saved before followSetPosition() can change it; stopAnalysis() passes it on as the fallback.
    // Runs have a field of their own, so a run within an analysis doesn't overwrite this value.
    analysisStartPosition = setPosition;
    followSetPosition(position, 0);
}

void RotaryValveModePositionCluster::startRun(int8_t position)
{
    runStartPosition = setPosition;
    followSetPosition(position, 0);
}

void RotaryValveModePositionCluster::stopRun(int8_t position)
{
    followSetPosition(position, runStartPosition);
}

void RotaryValveModePositionCluster::stopAnalysis(int8_t position)
{
    followSetPosition(position, analysisStartPosition);
}

// Closes the job in flight with the drive's answer. A switch ends with the DONE pressure limit and
// the cluster's done event. A successful init is followed by a switch to the set target, and that
// switch is what ends UNINITIALIZED or RESET.
void RotaryValveModePositionCluster::receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error)
{
    if (!jobInFlight())
    {
        TRACE_STREAM(scope, 1, traceName << " receives a drive message without a job");
        return;
    }
    RotaryValveMode::receiveSlaveMessage(command, encoder, error);
    // Copied before completeFrontJob(), so that the replies below don't depend on what the queue
    // holds afterwards.
    const uint8_t position = jobs.front().position;
    const uint8_t path = jobs.front().path;
    (void)completeFrontJob();  // a job is in flight
    if (command == CMD_VALVE_SWITCH)
    {
        // The done trigger goes out whether or not the switch worked; after an error, the READY
        // set here is replaced by ERROR below.
        if (state == UNINITIALIZED)
        {
            EventController::sendTrigger(ids.initDoneTrigger);
            state = READY;
        }
        else if (state == RESET)
        {
            EventController::sendTrigger(ids.resetDoneTrigger);
            state = READY;
        }
        if (error != 0)
        {
            // 0 stands for an unknown position. No valid target equals it, so the next prepare
            // that is accepted queues a real move.
            actualPosition = 0;
            actualPath = 0;
            TRACE_STREAM(scope, 1, traceName << " receives CMD_VALVE_SWITCH with error " << error);
            EventController::sendError(ids.switchError, error);
            state = ERROR;
        }
        else
        {
            // The position is derived from the encoder value the drive reports, not from the job's
            // target.
            actualPosition = getValvePosition(encoder);
            if (path != 0)
                actualPath = path;
            TRACE_STREAM(scope, 1, traceName << " receives CMD_VALVE_SWITCH, new valve position " << int{actualPosition});
            sendPositionEvent(actualPosition, STORE_REPLACE);
        }
        sendPressureLimit(PressureLimitSignal::DONE, pressureTable->limitForPosition(actualPosition));
        // A drive error reaches the cluster as done; the host hears of it through the event controller.
        if (path != 0)
            reply(RS_EV_SWITCH_DONE + PATH_EVENTS, path);
        else
            reply(RS_EV_SWITCH_DONE, toClusterPosition(position));
        clusterSwitchState = 0;
        sendFirstMessage();
    }
    else if (command == CMD_VALVE_INIT)
    {
        actualPosition = 0;
        actualPath = 0;
        sendPressureLimit(PressureLimitSignal::DONE, pressureTable->limitForPosition(0));
        if (error != 0)
        {
            EventController::sendError(ids.initError, error);
            EventController::sendTrigger(ids.initErrorTrigger);
            // No switch follows a failed init, so the trigger that such a switch would send has to
            // go out here.
            if (state == UNINITIALIZED)
                EventController::sendTrigger(ids.initDoneTrigger);
            else if (state == RESET)
                EventController::sendTrigger(ids.resetDoneTrigger);
            TRACE_STREAM(scope, 1, traceName << " receives CMD_VALVE_INIT with error " << error);
            // A failed init leaves the valve in ERROR, not in the reset it has ended: the cluster's prepares
            // are answered with an error until the error is cleared or a new reset succeeds.
            state = ERROR;
            sendPositionEvent(0, STORE_REPLACE);
            sendFirstMessage();
            return;
        }
        // These switches are queued directly, because sendValvePath() and sendValvePosition()
        // would drop them: the state isn't READY until the switch has ended. A usable path takes
        // precedence over the set position.
        const uint8_t q = getPathPosition(setPath);
        if (usesPath() && q != 0 && positionMap.count(q) != 0)
        {
            TRACE_STREAM(scope, 1, traceName << " receives CMD_VALVE_INIT and sends valve path " << int{setPath});
            enqueueCommand(CMD_VALVE_SWITCH, getEncoderPosition(q), q, setPath, nullptr, FLAG_START);
        }
        else if (positionMap.count(setPosition) != 0)
        {
            TRACE_STREAM(scope, 1, traceName << " receives CMD_VALVE_INIT and sends valve position " << int{setPosition});
            enqueueCommand(CMD_VALVE_SWITCH, getEncoderPosition(setPosition), setPosition, 0, nullptr, FLAG_START);
        }
        else
            sendFirstMessage();
    }
}

// Once its partners are complete, the master sends them its current target, a path or a position
// as pathUsage says. Nothing goes out while the matching parameter is 0.
void RotaryValveModePositionCluster::receivePositionClusterClientSignal(PositionClusterClientSignal* signal)
{
    SignalHandle<PositionClusterClientSignal> owned(signal);
    if (signal->GetType() != PositionClusterClientSignal::TYPE_PARTNERS_COMPLETE)
    {
        PANIC("unexpected signal");
        return;
    }
    // The signal is given up before the sends below, which wait for an answer; signal mustn't be
    // used from here on.
    owned.reset();
    if (pathUsage != 0 && paramPath != 0)
        (void)sendPathToClients(nullptr);
    else if (pathUsage == 0 && paramPosition != 0)
        (void)sendPositionToClients(nullptr);
}

void RotaryValveModePositionCluster::receivePositionClusterSignal(PositionClusterServerSignal* signal)
{
    SignalHandle<PositionClusterServerSignal> owned(signal);
    if (signal->GetType() != PositionClusterServerSignal::TYPE_EVENT)
    {
        PANIC("unexpected type");
        return;
    }
    int32_t event = 0;
    uint8_t value = 0;
    signal->getEvent(event, value);
    owned.reset();
    // One number holds both the step and the kind of target: PATH_EVENTS + RS_EV_PREPARE_SWITCH
    // gives isPath and, after the subtraction, the same case as a plain prepare.
    const bool isPath = event >= PATH_EVENTS;
    switch (isPath ? event - PATH_EVENTS : event)
    {
    case RS_EV_PREPARE_SWITCH:
        onPrepare(event, value, isPath);
        return;
    case RS_EV_REQUEST_SWITCH:
        onRequest(event, value, isPath);
        return;
    case RS_EV_ABORT_SWITCH:
        onAbort(event, value, isPath);
        return;
    default:
        // Members never send these to a member; the cluster is another module's.
        TRACE_STREAM(scope, 1, traceName << " receives " << RemoteValvePositionSig::eventName(event) << " "
                                         << int{value} << " and ignores it");
        return;
    }
}

// First step of a switch, ignored unless the step is 0. Example without a position map, valve
// READY at 2 and position 5 wanted: the step becomes 1 and a FLAG_PREPARE job is queued; the
// pressure limit reply reports ready and sets 2; onRequest() starts the drive and sets 3; the
// drive's answer reports done and sets 0. An error reply leaves the step at 0.
void RotaryValveModePositionCluster::onPrepare(int32_t event, uint8_t value, bool isPath)
{
    const char* name = RemoteValvePositionSig::eventName(event);
    if (clusterSwitchState != 0)
    {
        TRACE_STREAM(scope, 1, traceName << " receivePositionClusterSignal receives " << name
                                         << " and does nothing in mode " << clusterSwitchState);
        return;
    }
    const std::string head = traceName + " receives " + name + " ";
    if (isPath)
    {
        const uint8_t pp = getPathPosition(value);
        // A path this valve doesn't know mustn't hold up the others: it reports ready and later
        // done without moving. This is tested before the state, so it holds in ERROR as well. An
        // unknown position is answered with an error instead.
        if (pp == 0)
        {
            TRACE_STREAM(scope, 1, head << int{value} << " and does nothing, path unknown");
            reply(RS_EV_SWITCH_READY + PATH_EVENTS, value);
            clusterSwitchState = 2;
        }
        else if (state == RESET || state == ERROR)
        {
            TRACE_STREAM(scope, 1, head << int{value} << " and does nothing, error or reset");
            reply(RS_EV_SWITCH_ERROR + PATH_EVENTS, value);
        }
        else if (pp != actualPosition)
        {
            TRACE_STREAM(scope, 1, head << int{value} << " and prepares switching");
            clusterSwitchState = 1;
            sendValvePath(value, FLAG_PREPARE);
        }
        else
        {
            TRACE_STREAM(scope, 1, head << int{value} << " and does nothing, pos already set");
            // The valve is at the target, so step 2 is reached with no job in the queue;
            // onRequest() has to cope with that.
            reply(RS_EV_SWITCH_READY + PATH_EVENTS, value);
            clusterSwitchState = 2;
        }
        return;
    }
    // The local number is used for comparing and queueing, while the replies return the cluster's
    // number as it was received.
    const uint8_t lp = toLocalPosition(value);
    if (lp == 0 || positionMap.count(lp) == 0)
    {
        TRACE_STREAM(scope, 1, head << 0 << " and does nothing, position invalid");
        reply(RS_EV_SWITCH_ERROR, value);
    }
    else if (state == RESET || state == ERROR)
    {
        TRACE_STREAM(scope, 1, head << int{value} << " and does nothing, error or reset");
        reply(RS_EV_SWITCH_ERROR, value);
    }
    else if (lp != actualPosition)
    {
        TRACE_STREAM(scope, 1, head << int{value} << " and prepares switching");
        clusterSwitchState = 1;
        sendValvePosition(lp, FLAG_PREPARE);
    }
    else
    {
        TRACE_STREAM(scope, 1, head << int{value} << " and does nothing, pos already set");
        reply(RS_EV_SWITCH_READY, value);
        clusterSwitchState = 2;
    }
}

void RotaryValveModePositionCluster::onRequest(int32_t event, uint8_t value, bool isPath)
{
    const char* name = RemoteValvePositionSig::eventName(event);
    if (clusterSwitchState != 2)
    {
        TRACE_STREAM(scope, 1, traceName << " receivePositionClusterSignal receives " << name
                                         << " and does nothing in mode " << clusterSwitchState);
        return;
    }
    const std::string head = traceName + " receives " + name + " ";
    const uint8_t pp = getPathPosition(value);
    const uint8_t lp = toLocalPosition(value);
    if (!isMaster)
    {
        // A slave adopts the target at the request, not at the prepare, so an aborted switch
        // leaves the old target for later resends.
        slaveUsesPath = isPath;
        if (isPath)
            setPath = value;
        else
            setPosition = lp;
    }
    const bool nothingToMove = isPath ? pp == 0 || pp == actualPosition : lp == actualPosition;
    // Ready was reported without a job when the valve was at the target: it moved since, or nothing
    // is prepared, so there is nothing to start either.
    const bool prepared = hasPreparedJob();
    if (nothingToMove || !prepared)
    {
        TRACE_STREAM(scope, 1, head << int{value}
                                    << (nothingToMove ? (isPath && pp == 0 ? " and does nothing, path unknown"
                                                                           : " and does nothing, pos already set")
                                                      : " and does nothing, no switch prepared"));
        reply(RS_EV_SWITCH_DONE + (isPath ? PATH_EVENTS : 0), value);
        // Two paths can share a position: with paths 1 and 2 both at 4, a change from 1 to 2 moves
        // nothing but still has to update actualPath.
        if (isPath)
            actualPath = value;
        clusterSwitchState = 0;
        sendFirstMessage();
        return;
    }
    TRACE_STREAM(scope, 1, head << int{isPath ? value : lp} << " and starts switching");
    startSwitching();
    clusterSwitchState = 3;
}

// What an abort does depends on the step, and no reply is sent. In 3 the drive has its command and
// the switch runs to its end; in 0 there's nothing to undo; in 1 and 2 the prepared job is
// dropped.
void RotaryValveModePositionCluster::onAbort(int32_t event, uint8_t value, bool isPath)
{
    const char* name = RemoteValvePositionSig::eventName(event);
    const std::string head = traceName + " receives " + name + " ";
    if (clusterSwitchState == 3)
    {
        TRACE_STREAM(scope, 1, head << int{value} << " and waits until switch done");
        return;
    }
    if (clusterSwitchState == 0)
    {
        TRACE_STREAM(scope, 1, traceName << " receives " << name << " and does nothing in mode " << clusterSwitchState);
        return;
    }
    const uint8_t pp = getPathPosition(value);
    const bool reached = isPath ? pp == 0 || pp == actualPosition : toLocalPosition(value) == actualPosition;
    if (reached || !hasPreparedJob())
    {
        TRACE_STREAM(scope, 1, head << int{value} << " and does nothing");
        clusterSwitchState = 0;
        sendFirstMessage();
        return;
    }
    TRACE_STREAM(scope, 1, head << int{value} << " and aborts switching");
    dropPreparedJob();
}

// The message test keeps a switch that was prepared and then started from being taken for one that
// can still be dropped.
bool RotaryValveModePositionCluster::hasPreparedJob() const
{
    return !jobs.empty() && jobs.front().message != nullptr && jobs.front().flag == FLAG_PREPARE;
}

// Callers check hasPreparedJob() first. The valve stays where it is, so the limit sent is that of
// actualPosition and not of the dropped target.
void RotaryValveModePositionCluster::dropPreparedJob()
{
    dropFrontJob();
    sendPressureLimit(PressureLimitSignal::DONE, pressureTable->limitForPosition(actualPosition));
    clusterSwitchState = 0;
    sendFirstMessage();
}

// Called before a deferred mode change. A prepared job waits for a request and would keep the
// queue busy; FLAG_START jobs and a started switch are left to finish.
void RotaryValveModePositionCluster::abandonPreparedSwitch()
{
    if (clusterSwitchState == 3 || !hasPreparedJob())
        return;
    TRACE_STREAM(scope, 1, traceName << " abandons the prepared switch, the cluster is gone");
    dropPreparedJob();
}

// The int{} conversions make the 8-bit values print as numbers; the stream would write them as
// characters.
std::string RotaryValveModePositionCluster::getStateText() const
{
    std::ostringstream text;
    text << stateName() << (isMaster ? ", master" : ", slave") << ", max pos " << int{getPositionCount()}
         << ", param pos " << int{paramPosition} << ", set pos " << int{setPosition} << ", act pos "
         << int{actualPosition} << ", ana start " << int{analysisStartPosition} << ", run start "
         << int{runStartPosition} << ", use path " << int{pathUsage} << ", param path " << int{paramPath}
         << ", set path " << int{setPath} << ", act path " << int{actualPath} << ", path map ";
    for (const auto& [path, position] : pathMap)
        text << int{path} << ":" << int{position} << " ";
    return text.str();
}
