/*
 * Drives the valve from local commands: home position, path, time table, run and analysis. A
 * command first updates setPosition, and a READY valve then gets a switch job, whose answer sets
 * actualPosition. Coming up takes two jobs, an init and then a switch, and only the answer to the
 * switch makes the valve READY. In other states a command leaves just its set position behind,
 * which is sent after the init or after IEV_ERROR. Pressure limits go out before an init and after
 * each handled answer.
 */
#include "RotaryValveModeNormal.h"

#include "Assertion.h"
#include "EventController.h"
#include "PressureLimitSignal.h"
#include "PressureLimitTable.h"
#include "SyncSignal.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scope("RotaryValveModeNormal");

constexpr int32_t STORE_REPLACE = 2;
}  // namespace

// Takes over from another mode and brings the valve to the commanded position, if there is one. A
// reset in progress panics, because its init would be answered in the wrong mode.
RotaryValveModeNormal::RotaryValveModeNormal(const RotaryValveMode& previous)
    : RotaryValveMode(previous, ":ModeNormal")
{
    if (setPosition == 0)
        setPosition = 1;
    TRACE_STREAM(scope, 1, traceName << " created: " << getStateText());
    switch (state)
    {
    case UNINITIALIZED:
    {
        pressureClusterActive = true;
        const uint8_t t = commandedPosition();
        // A commanded position of 0 means none, so the set position stays, which is at least 1
        // here. onInitReply switches to it after the init.
        if (t != 0)
            setPosition = t;
        sendValveInit();
        break;
    }
    case RESET:
        PANIC("state change during reset");
        break;
    case ERROR:
    case READY:
    {
        // The limit for the present position is sent once, when the pressure cluster was not
        // active in the previous mode.
        if (!pressureClusterActive)
        {
            const uint16_t limit = pressureTable->limitForPosition(actualPosition);
            TRACE_STREAM(scope, 1, traceName << " sends pressure limit " << limit);
            pressureClusterActive = true;
            sendPressureLimit(PressureLimitSignal::INIT, limit);
        }
        const uint8_t t = commandedPosition();
        if (t != 0)
        {
            setPosition = t;
            // No job is needed when the valve is already there. In ERROR sendValvePosition queues
            // nothing, but setPosition is kept for IEV_ERROR.
            if (t != actualPosition)
                sendValvePosition(t, nullptr);
        }
        else if (actualPosition != setPosition)
            setPosition = actualPosition;
        break;
    }
    default:
        PANIC("unexpected state");
        break;
    }
}

RotaryValveModeNormal::~RotaryValveModeNormal()
{
    TRACE_STREAM(scope, 1, traceName << " deleted");
}

// Chooses the source of the position: the path map while paths are in use, otherwise the last home
// position.
uint8_t RotaryValveModeNormal::commandedPosition() const
{
    return pathUsage != 0 ? getPathPosition(paramPath) : paramPosition;
}

// Sends the limit for the init movement ahead of the init itself; sendRestLimit replaces it once
// the answer is there.
void RotaryValveModeNormal::sendValveInit()
{
    const uint16_t limit = pressureTable->limitForSwitch(PressureLimitTable::INIT_FROM, PressureLimitTable::INIT_TO);
    TRACE_STREAM(scope, 1, traceName << " sends valve init with pressure limit " << limit);
    sendPressureLimit(PressureLimitSignal::INIT, limit);
    enqueueCommand(CMD_VALVE_INIT, 0, 0, 0, nullptr, 0);
}

// Queues a switch, or completes the sync itself when it queues none. The sync is thus either
// finished here or handed to the job, and callers must not complete it again.
void RotaryValveModeNormal::sendValvePosition(uint8_t p, SyncSignal* sync)
{
    if (state != READY)
    {
        // A waiting sequence goes on: the valve takes the set position once it is ready again.
        TRACE_STREAM(scope, 1, traceName << " doesn't send valve position when not ready");
        completeSync(sync);
        return;
    }
    if (positionMap.count(p) == 0)
    {
        TRACE_STREAM(scope, 1, traceName << " doesn't send valve position " << int{p} << ", the valve has none");
        completeSync(sync);
        return;
    }
    TRACE_STREAM(scope, 1, traceName << " sends valve position " << int{p});
    enqueueCommand(CMD_VALVE_SWITCH, getEncoderPosition(p), p, 0, sync, 0);
}

// Reads actualPosition, so the reply handlers must set that first; after a failure it is 0.
void RotaryValveModeNormal::sendRestLimit()
{
    sendPressureLimit(PressureLimitSignal::DONE, pressureTable->limitForPosition(actualPosition));
}

uint16_t RotaryValveModeNormal::receiveHomePos(int8_t position, SyncSignal* sync)
{
    TRACE_STREAM(scope, 1, traceName << " receives home pos " << int{position});
    // Accepts 0 up to getPositionCount(). A refused position changes nothing, but its sync is
    // still completed.
    if (position < 0 || position > getPositionCount())
    {
        completeSync(sync);
        return REPLY_OUT_OF_RANGE;
    }
    // Exactly one branch deals with the sync: sendValvePosition when the set position has changed,
    // completeSync otherwise.
    if (pathUsage == 0 && updateSetPosition(position, 0))
        sendValvePosition(setPosition, sync);
    else
        completeSync(sync);
    // Stored also while paths are in use, so that setPathUsage(0) finds the last home position.
    paramPosition = static_cast<uint8_t>(position);
    return 0;
}

uint16_t RotaryValveModeNormal::receiveHomePath(uint8_t path, SyncSignal* sync)
{
    TRACE_STREAM(scope, 1, traceName << " receives home path " << int{path});
    const uint8_t q = getPathPosition(path);
    if (pathUsage != 0 && updateSetPosition(static_cast<int8_t>(q), 0))
        sendValvePosition(setPosition, sync);
    else
    {
        completeSync(sync);
        // Without a move the path is reached at once. With a move, onSwitchReply copies paramPath
        // to actualPath when the drive has answered.
        actualPath = path;
    }
    paramPath = path;
    return 0;
}

void RotaryValveModeNormal::receiveTimeTableCommand(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " receives time table command " << int{position});
    if (pathUsage == 0 && updateSetPosition(position, 0))
        sendValvePosition(setPosition, nullptr);
}

// Bypasses the state and map checks of sendValvePosition and queues the raw value. Unlike in the
// dummy mode, -1 does not mean init here: the cast makes it 65535.
uint16_t RotaryValveModeNormal::receiveTildeCommand(int16_t encoder)
{
    TRACE_STREAM(scope, 1, traceName << " receives tilde command and sends encoder position " << encoder);
    TRACE_STREAM(scope, 1, traceName << " sends encoder position " << encoder);
    enqueueCommand(CMD_VALVE_SWITCH, static_cast<uint16_t>(encoder), 0, 0, nullptr, 0);
    return 0;
}

// The limit is passed on only if updatePressureLimits returns true; otherwise the command has no
// further effect here.
void RotaryValveModeNormal::receivePressureForPosition(TotabSignal& command)
{
    uint16_t limit = 0;
    if (updatePressureLimits(command, limit))
    {
        TRACE_STREAM(scope, 1, traceName << " sends pressure limit " << limit);
        sendPressureLimit(PressureLimitSignal::INIT, limit);
    }
}

bool RotaryValveModeNormal::setPathMap(const std::map<uint8_t, uint8_t>& map)
{
    TRACE_STREAM(scope, 1, traceName << " sets path map " << map.size());
    RotaryValveMode::setPathMap(map);
    // Looks up the current path again after the map was handed to the base class; a different
    // position starts a switch although no new path was commanded.
    if (pathUsage != 0 && updateSetPosition(static_cast<int8_t>(getPathPosition(paramPath)), 0))
        sendValvePosition(setPosition, nullptr);
    return true;
}

void RotaryValveModeNormal::setPathUsage(uint8_t flag)
{
    TRACE_STREAM(scope, 1, traceName << " sets path usage " << int{flag});
    pathUsage = flag;
    // commandedPosition reads pathUsage, so the flag must be stored before this call.
    if (updateSetPosition(static_cast<int8_t>(commandedPosition()), 0))
        sendValvePosition(setPosition, nullptr);
}

void RotaryValveModeNormal::receiveInternalEvent(int32_t id)
{
    if (id == IEV_RESET)
    {
        TRACE_STREAM(scope, 1, traceName << " receives IEV_RESET and sends init");
        // Set before the init is queued: the reply handlers choose the reset done trigger by this
        // state, and commands that arrive meanwhile are not sent.
        state = RESET;
        sendValveInit();
    }
    else if (id == IEV_ERROR)
    {
        if (state != ERROR)
            return;
        TRACE_STREAM(scope, 1, traceName << " receives IEV_ERROR and resends valve position " << int{setPosition});
        // sendValvePosition works only in READY, so the state changes before the set position is
        // sent again. If that switch fails too, onSwitchReply returns to ERROR.
        state = READY;
        sendValvePosition(setPosition, nullptr);
    }
    else
        PANIC("unexpected event");
}

void RotaryValveModeNormal::startAnalysis(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " receives start analysis pos " << int{position});
    // Saved before updateSetPosition can change it, and also while paths are in use, when the
    // command itself has no effect.
    analysisStartPosition = setPosition;
    if (pathUsage == 0 && updateSetPosition(position, 0))
        sendValvePosition(setPosition, nullptr);
}

void RotaryValveModeNormal::startRun(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " receives start run pos " << int{position});
    // Kept apart from the analysis start, so a run inside an analysis does not overwrite that one.
    runStartPosition = setPosition;
    if (pathUsage == 0 && updateSetPosition(position, 0))
        sendValvePosition(setPosition, nullptr);
}

void RotaryValveModeNormal::stopRun(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " receives stop run pos " << int{position});
    // Passes the position saved by startRun along with the requested one; a switch follows only if
    // the set position changes.
    if (pathUsage == 0 && updateSetPosition(position, runStartPosition))
        sendValvePosition(setPosition, nullptr);
}

void RotaryValveModeNormal::stopAnalysis(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " receives stop analysis pos " << int{position});
    if (pathUsage == 0 && updateSetPosition(position, analysisStartPosition))
        sendValvePosition(setPosition, nullptr);
}

void RotaryValveModeNormal::receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error)
{
    // An answer that no job waits for is dropped before it can touch state or positions.
    if (!jobInFlight())
    {
        TRACE_STREAM(scope, 1, traceName << " receives a drive message without a job");
        return;
    }
    RotaryValveMode::receiveSlaveMessage(command, encoder, error);
    (void)completeFrontJob();  // a job is in flight
    if (command == CMD_VALVE_SWITCH)
        onSwitchReply(encoder, error);
    else if (command == CMD_VALVE_INIT)
        onInitReply(error);
}

void RotaryValveModeNormal::onSwitchReply(uint16_t encoder, uint16_t error)
{
    // Noted before the state is overwritten, because the end of this method needs to know whether
    // this switch completed an init or a reset.
    const bool cameUp = state == UNINITIALIZED || state == RESET;
    // The done trigger is sent whether or not the switch worked; an error turns READY into ERROR
    // just below.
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
        TRACE_STREAM(scope, 1, traceName << " receives CMD_VALVE_SWITCH with error " << error);
        actualPosition = 0;
        actualPath = 0;
        EventController::sendError(ids.switchError, error);
        state = ERROR;
    }
    else
    {
        // The drive's encoder value is converted back to a valve position, and the path counts as
        // reached only now.
        actualPosition = getValvePosition(encoder);
        actualPath = paramPath;
        sendPositionEvent(actualPosition, STORE_REPLACE);
        TRACE_STREAM(scope, 1, traceName << " receives CMD_VALVE_SWITCH, new valve position " << int{actualPosition});
    }
    sendRestLimit();
    // A position commanded while the valve came up (its init's switch was on its way) was only taken as
    // the set position: the ready valve goes there now instead of dropping it.
    if (cameUp && state == READY && jobs.empty() && setPosition != 0 && setPosition != actualPosition)
        sendValvePosition(setPosition, nullptr);
    else
        sendFirstMessage();
}

// Clears position and path, since neither is known after an init. On success the state stays
// UNINITIALIZED or RESET, and no done trigger is sent before the switch is answered.
void RotaryValveModeNormal::onInitReply(uint16_t error)
{
    actualPosition = 0;
    actualPath = 0;
    sendRestLimit();
    if (error != 0)
    {
        EventController::sendError(ids.initError, error);
        EventController::sendTrigger(ids.initErrorTrigger);
        // The done trigger follows the error trigger even though the init failed. It depends on
        // the old state, so ERROR is set only afterwards.
        if (state == UNINITIALIZED)
            EventController::sendTrigger(ids.initDoneTrigger);
        else if (state == RESET)
            EventController::sendTrigger(ids.resetDoneTrigger);
        state = ERROR;
        sendPositionEvent(0, STORE_REPLACE);
        TRACE_STREAM(scope, 1, traceName << " receives CMD_VALVE_INIT with error " << error);
        sendFirstMessage();
        return;
    }
    // Jobs queued behind the init go on before the switch to the set position.
    sendFirstMessage();
    if (setPosition == 0)
        return;
    TRACE_STREAM(scope, 1, traceName << " receives CMD_VALVE_INIT and sends valve position " << int{setPosition});
    // Uses enqueueCommand directly, because the state is not READY yet and sendValvePosition would
    // drop the move.
    if (positionMap.count(setPosition) != 0)
        enqueueCommand(CMD_VALVE_SWITCH, getEncoderPosition(setPosition), setPosition, 0, nullptr, 0);
}
