/*
 * Drives the valve on behalf of a CAN master, while local home, time table, run and analysis calls
 * are at most recorded and queue no move. The master's commands arrive in
 * receiveCanSlaveValveSignal and become drive jobs; the drive's answers come back through
 * receiveSlaveMessage, which ends the job and hands over to onInitReply or onSwitchReply. A job
 * carries FLAG_MASTER or FLAG_OWN, and this flag decides whether a switch result is reported to
 * the master. State changes go through changeState, which sends the master nothing until
 * initByMaster is set.
 */
#include "RotaryValveModeCanSlave.h"

#include "Assertion.h"
#include "CanSlaveValveSig.h"
#include "CanSlaveValveSignal.h"
#include "EventController.h"
#include "OSUtilSignal.h"
#include "PressureLimitSignal.h"
#include "PressureLimitTable.h"
#include "SignalHandle.h"
#include "SyncSignal.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scope("RotaryValveModeCanSlave");

constexpr int32_t STORE_REPLACE = 2;
constexpr int32_t TRIG_CLEAR_ERROR = 91;
}  // namespace

// Takes over the data of the previous mode and accepts only a valve in READY or ERROR. An
// uninitialized valve or one in the middle of a reset panics, as nothing here starts or repeats an
// init.
RotaryValveModeCanSlave::RotaryValveModeCanSlave(const RotaryValveMode& previous)
    : RotaryValveMode(previous, ":ModeCanSlave")
{
    pressureClusterActive = true;
    TRACE_STREAM(scope, 1, traceName << " created: " << getStateText());
    switch (state)
    {
    case ERROR:
    case READY:
        break;
    case UNINITIALIZED:
        PANIC("state change while not initialized");
        break;
    case RESET:
        PANIC("state change during reset");
        break;
    default:
        PANIC("unexpected state");
        break;
    }
}

RotaryValveModeCanSlave::~RotaryValveModeCanSlave()
{
    TRACE_STREAM(scope, 1, traceName << " deleted");
}

// Allocates one signal per event and hands it to OSUtil::Send; it must not be used here after that
// call.
void RotaryValveModeCanSlave::sendEvent(int32_t event, int32_t parameter) const
{
    auto* signal = new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_EVENT);
    signal->setEvent(event, parameter);
    OSUtil::Send(signal, canSlaveValveServicePid);
}

// Stores the new state in every case and then decides whether the master hears of it. Code that
// assigned state directly would leave the master with an outdated picture.
void RotaryValveModeCanSlave::changeState(int32_t newState)
{
    const int32_t old = state;
    state = newState;
    if (!initByMaster)
    {
        TRACE_STREAM(scope, 1, traceName << " changeState changes state to " << newState << " status changes not requested");
        return;
    }
    // Only entering ERROR and going from ERROR straight to READY are reported. A reset whose
    // switch fails runs RESET, READY, ERROR: the first step sends nothing, the second sends
    // RS_CS_VALVE_STATE_ERROR. ERROR to ERROR is not repeated.
    if (newState == READY && old == ERROR)
        sendEvent(CanSlaveValveEventSig::RS_CS_VALVE_STATE, CanSlaveValveEventSig::RS_CS_VALVE_STATE_READY);
    else if (newState == ERROR && old != ERROR)
        sendEvent(CanSlaveValveEventSig::RS_CS_VALVE_STATE, CanSlaveValveEventSig::RS_CS_VALVE_STATE_ERROR);
    else
    {
        TRACE_STREAM(scope, 1, traceName << " changeState changes state to " << newState << " no sending necessary");
        return;
    }
    TRACE_STREAM(scope, 1, traceName << " changeState changes state to " << newState << " and sends CanSlaveValveEventSig");
}

// Announces the limit for the init movement before the init is queued. The matching DONE limit
// follows in onInitReply, when the drive has answered.
void RotaryValveModeCanSlave::sendValveInit()
{
    const uint16_t limit = pressureTable->limitForSwitch(PressureLimitTable::INIT_FROM, PressureLimitTable::INIT_TO);
    TRACE_STREAM(scope, 1, traceName << " sendValveInit sends PressureLimitSignal, pressure " << limit);
    sendPressureLimit(PressureLimitSignal::INIT, limit);
    enqueueCommand(CMD_VALVE_INIT, 0, 0, 0, nullptr, FLAG_MASTER);
}

// Queues a switch only for a READY valve and a position found in positionMap; otherwise it returns
// without any event. A caller that leaves ERROR must therefore change the state first.
void RotaryValveModeCanSlave::sendValvePosition(uint8_t p, uint8_t flag)
{
    if (state != READY || positionMap.count(p) == 0)
    {
        TRACE_STREAM(scope, 1, traceName << " sendValvePosition(" << int{p} << ") does nothing");
        return;
    }
    TRACE_STREAM(scope, 1, traceName << " sendValvePosition(" << int{p} << ") sends valve position");
    // The flag travels with the job and comes back from completeFrontJob, where it tells
    // onSwitchReply who asked for the move.
    enqueueCommand(CMD_VALVE_SWITCH, getEncoderPosition(p), p, 0, nullptr, flag);
}

uint16_t RotaryValveModeCanSlave::receiveHomePos(int8_t position, SyncSignal* sync)
{
    // The sync is completed before the range check, so a waiting sequence goes on even when the
    // position is refused. There is no move to wait for in this mode.
    completeSync(sync);
    if (position < 0 || position > getPositionCount())
        return REPLY_OUT_OF_RANGE;
    if (position != 0)
        TRACE_STREAM(scope, 1, traceName << " ignores home value " << int{position});
    // Only the parameter is kept; setPosition stays as it is and no job is queued. The check above
    // lets 0 up to getPositionCount() through, so the cast loses nothing.
    paramPosition = static_cast<uint8_t>(position);
    return 0;
}

uint16_t RotaryValveModeCanSlave::receiveHomePath(uint8_t path, SyncSignal* sync)
{
    completeSync(sync);
    TRACE_STREAM(scope, 1, traceName << " receives home path " << int{path});
    paramPath = path;
    return 0;
}

// The result of updateSetPosition is dropped, so a position from the time table never queues a
// switch here.
void RotaryValveModeCanSlave::receiveTimeTableCommand(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " ignores time table command(" << int{position} << ")");
    (void)updateSetPosition(position, 0);
}

// Queues no raw encoder command and answers with a fixed nonzero value, unlike the 0 that the
// dummy and normal modes return after queuing one.
uint16_t RotaryValveModeCanSlave::receiveTildeCommand(int16_t)
{
    return 12345;
}

// updatePressureLimits evaluates the command and fills limit; a new limit goes out only when it
// returns true.
void RotaryValveModeCanSlave::receivePressureForPosition(TotabSignal& command)
{
    uint16_t limit = 0;
    if (updatePressureLimits(command, limit))
    {
        TRACE_STREAM(scope, 1, traceName << " receivePressureForPosition sends PressureLimitSignal with pressure " << limit);
        sendPressureLimit(PressureLimitSignal::INIT, limit);
    }
}

void RotaryValveModeCanSlave::receiveInternalEvent(int32_t id)
{
    if (id == IEV_RESET)
    {
        TRACE_STREAM(scope, 1, traceName << " receives IEV_RESET and sends init");
        // The state must be RESET before the init reply arrives, because the reply handlers pick
        // the reset done trigger by it.
        changeState(RESET);
        sendValveInit();
    }
    else if (id == IEV_ERROR)
    {
        // A recovery event is only meaningful in ERROR; in another state it would queue a needless
        // switch.
        if (state != ERROR)
            return;
        TRACE_STREAM(scope, 1, traceName << " receives IEV_ERROR and resends valve position " << int{setPosition});
        // READY has to come first, as sendValvePosition refuses to work in any other state. If the
        // master has sent its init, this step also reports RS_CS_VALVE_STATE_READY.
        changeState(READY);
        // FLAG_OWN marks the move as the valve's own, so its success sends no RS_CS_VALVE_POS_DONE
        // that the master did not ask for.
        sendValvePosition(setPosition, FLAG_OWN);
    }
    else
        PANIC("unexpected event");
}

// Remembers the current set position as the analysis start but moves nothing; the requested
// position is only logged.
void RotaryValveModeCanSlave::startAnalysis(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " ignores startAnalysis(" << int{position} << ")");
    analysisStartPosition = setPosition;
}

// Like startAnalysis, keeps the set position in its own field, runStartPosition, and queues no
// switch.
void RotaryValveModeCanSlave::startRun(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " ignores startRun(" << int{position} << ")");
    runStartPosition = setPosition;
}

void RotaryValveModeCanSlave::stopRun(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " ignores stopRun(" << int{position} << ")");
}

void RotaryValveModeCanSlave::stopAnalysis(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " ignores stopAnalysis(" << int{position} << ")");
}

// Takes ownership of the signal and turns one command of the master into replies, a drive job or a
// trigger.
void RotaryValveModeCanSlave::receiveCanSlaveValveSignal(CanSlaveValveSignal* signal)
{
    // The handle releases the signal on the early return as well.
    SignalHandle<CanSlaveValveSignal> owned(signal);
    if (signal->GetType() != CanSlaveValveSignal::TYPE_COMMAND)
    {
        PANIC("unexpected type");
        return;
    }
    int32_t command = 0;
    int32_t parameter = 0;
    signal->getCommand(command, parameter);
    // Command and parameter have been copied out, so the signal is released before the work
    // starts; signal must not be used below.
    owned.reset();
    switch (command)
    {
    case CanSlaveValveCommandSig::RS_CS_VALVE_INIT:
        // From here on changeState reports to the master. The two events that follow give it the
        // starting picture: first the actual position, then the state.
        initByMaster = true;
        sendEvent(CanSlaveValveEventSig::RS_CS_VALVE_ACT_POS, actualPosition);
        if (state == ERROR)
        {
            TRACE_STREAM(scope, 1, traceName << " receives receives RS_CS_VALVE_INIT and replies with RS_CS_VALVE_ACT_POS "
                                             << int{actualPosition} << " and RS_CS_VALVE_STATE_ERROR");
            sendEvent(CanSlaveValveEventSig::RS_CS_VALVE_STATE, CanSlaveValveEventSig::RS_CS_VALVE_STATE_ERROR);
        }
        else
        {
            TRACE_STREAM(scope, 1, traceName << " receives receives RS_CS_VALVE_INIT and replies with RS_CS_VALVE_ACT_POS "
                                             << int{actualPosition} << " and RS_CS_VALVE_STATE_READY");
            sendEvent(CanSlaveValveEventSig::RS_CS_VALVE_STATE, CanSlaveValveEventSig::RS_CS_VALVE_STATE_READY);
        }
        break;
    case CanSlaveValveCommandSig::RS_CS_VALVE_POS:
    {
        // Only the low byte names the position: a parameter of 0x0105 selects position 5. The
        // failure events below return the whole parameter.
        const auto position = static_cast<uint8_t>(parameter & 0xFF);
        // The master names a position the valve has not: it fails, and the set position stays.
        if (positionMap.count(position) == 0)
        {
            TRACE_STREAM(scope, 1, traceName << " receives RS_CS_VALVE_POS " << parameter
                                             << " for a position the valve has not and replies with RS_CS_VALVE_SWITCHED_FAILED");
            sendEvent(CanSlaveValveEventSig::RS_CS_VALVE_SWITCHED_FAILED, parameter);
            break;
        }
        // Stored before the ERROR check on purpose of order: a position refused now is still the
        // one that IEV_ERROR sends to the drive later.
        setPosition = position;
        if (state == ERROR)
        {
            TRACE_STREAM(scope, 1, traceName << " receives receives RS_CS_VALVE_POS and replies with RS_CS_VALVE_SWITCHED_FAILED");
            sendEvent(CanSlaveValveEventSig::RS_CS_VALVE_SWITCHED_FAILED, parameter);
            break;
        }
        TRACE_STREAM(scope, 1, traceName << " receives receives RS_CS_VALVE_POS and sends position " << parameter);
        sendValvePosition(setPosition, FLAG_MASTER);
        break;
    }
    case CanSlaveValveCommandSig::RS_CS_VALVE_CLEAR_ERROR:
        TRACE_STREAM(scope, 1, traceName << " receives RS_CS_VALVE_CLEAR_ERROR and sends TRIG_CLEAR_ERROR");
        // Only the trigger is sent; the valve stays in ERROR until IEV_ERROR reaches
        // receiveInternalEvent.
        EventController::sendTrigger(TRIG_CLEAR_ERROR);
        break;
    default:
        // A command of the master that the valve does not know: the master is another module.
        TRACE_STREAM(scope, 1, traceName << " ignores unexpected command " << command << " with parameter " << parameter);
        break;
    }
}

// Entry for the drive's answers. It ends the job in front, fetches its flag and passes the result
// to the handler for init or switch.
void RotaryValveModeCanSlave::receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error)
{
    // Without a job in flight there is nothing this answer could belong to, and completing a job
    // would have no counterpart.
    if (!jobInFlight())
    {
        TRACE_STREAM(scope, 1, traceName << " receives a drive message without a job");
        return;
    }
    RotaryValveMode::receiveSlaveMessage(command, encoder, error);
    uint8_t flag = FLAG_MASTER;
    (void)completeFrontJob(&flag);  // a job is in flight
    if (command == CMD_VALVE_INIT)
        onInitReply(error);
    else if (command == CMD_VALVE_SWITCH)
        onSwitchReply(encoder, error, flag);
}

// After an init the valve stands at no known position, so actualPosition becomes 0 and the rest
// limit is taken for 0. A good init does not finish a reset: the state stays RESET until the
// switch that follows is answered.
void RotaryValveModeCanSlave::onInitReply(uint16_t error)
{
    actualPosition = 0;
    sendPressureLimit(PressureLimitSignal::DONE, pressureTable->limitForPosition(0));
    if (error != 0)
    {
        // On failure the error trigger goes out first and then the done trigger as well. Which
        // done trigger is sent depends on the old state, so this must happen before
        // changeState(ERROR) overwrites it.
        EventController::sendError(ids.initError, error);
        EventController::sendTrigger(ids.initErrorTrigger);
        if (state == UNINITIALIZED)
            EventController::sendTrigger(ids.initDoneTrigger);
        else if (state == RESET)
            EventController::sendTrigger(ids.resetDoneTrigger);
        TRACE_STREAM(scope, 1, traceName << " receiveSlaveMessage(CMD_VALVE_INIT) receives error " << error);
        changeState(ERROR);
        sendPositionEvent(0, STORE_REPLACE);
        sendFirstMessage();
        return;
    }
    TRACE_STREAM(scope, 1, traceName << " receiveSlaveMessage(CMD_VALVE_INIT) receives no error and sends valve position "
                                     << int{setPosition});
    // Queued directly, since sendValvePosition would refuse while the state is still RESET.
    if (positionMap.count(setPosition) != 0)
        enqueueCommand(CMD_VALVE_SWITCH, getEncoderPosition(setPosition), setPosition, 0, nullptr, FLAG_OWN);
    else
        sendFirstMessage();
}

void RotaryValveModeCanSlave::onSwitchReply(uint16_t encoder, uint16_t error, uint8_t flag)
{
    // The reply to the switch after an init ends the reset, with or without an error. On an error
    // the state goes on to ERROR further down, after the reset done trigger.
    if (state == RESET)
    {
        EventController::sendTrigger(ids.resetDoneTrigger);
        changeState(READY);
    }
    if (error != 0)
    {
        actualPosition = 0;
        EventController::sendError(ids.switchError, error);
        if (flag == FLAG_OWN)
            TRACE_STREAM(scope, 1, traceName << " receiveSlaveMessage(CMD_VALVE_SWITCH) receives error " << error
                                             << " and does nothing");
        else
        {
            TRACE_STREAM(scope, 1, traceName << " receiveSlaveMessage(CMD_VALVE_SWITCH) receives error " << error
                                             << " and sends switch failed to service");
            sendEvent(CanSlaveValveEventSig::RS_CS_VALVE_SWITCHED_FAILED, actualPosition);
        }
        changeState(ERROR);
    }
    else
    {
        // The position is derived from the encoder value the drive reports, not from the one
        // requested.
        actualPosition = getValvePosition(encoder);
        sendPositionEvent(actualPosition, STORE_REPLACE);
        if (flag == FLAG_MASTER)
        {
            TRACE_STREAM(scope, 1, traceName << " receiveSlaveMessage(CMD_VALVE_SWITCH) receives no error, new valve position "
                                             << int{actualPosition} << " and sends pos done to service");
            sendEvent(CanSlaveValveEventSig::RS_CS_VALVE_POS_DONE, actualPosition);
        }
        else
            TRACE_STREAM(scope, 1, traceName << " receiveSlaveMessage(CMD_VALVE_SWITCH) receives no error, new valve position "
                                             << int{actualPosition} << " and does nothing");
    }
    // Runs after both branches have set actualPosition, so the limit fits the new position, or 0
    // after a failed switch.
    sendPressureLimit(PressureLimitSignal::DONE, pressureTable->limitForPosition(actualPosition));
    // Starts what waits in the queue, also after an error; without it waiting jobs would stay
    // there.
    sendFirstMessage();
}
