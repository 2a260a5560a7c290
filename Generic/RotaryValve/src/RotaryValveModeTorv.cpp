/*
 * Serves remote valve commands one at a time. A command signal is checked, held in pendingCommand
 * and turned into a drive job; the drive's reply completes that job, updates actualPosition and
 * sends the held signal back with a result code. Position requests from the time table, a run or
 * an analysis go through updateSetPosition instead and have no signal to answer. Signals that
 * belong to other modes are taken over and then panic.
 */
#include "RotaryValveModeTorv.h"

#include "Assertion.h"
#include "CanSlaveValveSignal.h"
#include "EventController.h"
#include "PositionClusterClientSignal.h"
#include "PositionClusterServerSignal.h"
#include "PressureLimitSignal.h"
#include "PressureLimitTable.h"
#include "RemoteTorvilanCommandSig.h"
#include "SyncSignal.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scope("RotaryValveModeTorv");

// The drive's errors 1 to 5 become the remote codes 30 to 34.
constexpr uint16_t DRIVE_ERROR_OFFSET = 29;
// Returned for every tilde command, whatever its argument.
constexpr uint16_t REPLY_TILDE = 12345;
}  // namespace

RotaryValveModeTorv::RotaryValveModeTorv(const RotaryValveMode& previous) : RotaryValveMode(previous, ":ModeTorv")
{
    // Set in the body, after the base has been built from the previous mode, so these values win
    // over whatever the base put there.
    pressureClusterActive = false;
    state = UNINITIALIZED;
    TRACE_STREAM(scope, 1, traceName << " created: " << getStateText());
    TRACE_STREAM(scope, 1, traceName << " sends pressure limit 0");
    // Entering the mode sends a limit of 0 at once, before any command has been received.
    sendPressureLimit(PressureLimitSignal::INIT, 0);
}

RotaryValveModeTorv::~RotaryValveModeTorv() { TRACE_STREAM(scope, 1, traceName << " deleted"); }

uint16_t RotaryValveModeTorv::receiveHomePos(int8_t position, SyncSignal* sync)
{
    // Completed before the range check, so a rejected value completes the sync signal too.
    completeSync(sync);
    // 0 is accepted as well as the positions themselves: with a count of 6, 0 to 6 are stored,
    // while -1 and 7 are refused and leave paramPosition as it was. Excluding negative values here
    // also keeps the cast to uint8_t below from wrapping.
    if (position < 0 || position > getPositionCount())
        return REPLY_OUT_OF_RANGE;
    if (position != 0)
        TRACE_STREAM(scope, 1, traceName << " receives home value " << int{position});
    paramPosition = static_cast<uint8_t>(position);
    return 0;
}

uint16_t RotaryValveModeTorv::receiveHomePath(uint8_t path, SyncSignal* sync)
{
    completeSync(sync);
    TRACE_STREAM(scope, 1, traceName << " receives home path " << int{path});
    paramPath = path;
    return 0;
}

void RotaryValveModeTorv::receiveTimeTableCommand(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " receiveTimeTableCommand(" << int{position} << ")");
    (void)updateSetPosition(position, 0);
}

uint16_t RotaryValveModeTorv::receiveTildeCommand(int16_t) { return REPLY_TILDE; }

void RotaryValveModeTorv::receivePressureForPosition(TotabSignal& command) { pressureTable->handleCommand(command); }

// A reset needs no drive job here, so its done trigger goes out immediately. IEV_ERROR is accepted
// and ignored; any other event panics.
void RotaryValveModeTorv::receiveInternalEvent(int32_t id)
{
    if (id == IEV_RESET)
    {
        TRACE_STREAM(scope, 1, traceName << " sends reset done trigger");
        EventController::sendTrigger(ids.resetDoneTrigger);
    }
    else if (id != IEV_ERROR)
        PANIC("unexpected event");
}

void RotaryValveModeTorv::startAnalysis(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " startAnalysis(" << int{position} << ")");
    // Remembered before updateSetPosition can change it; stopAnalysis passes it back as the second
    // argument, where the start methods pass 0.
    analysisStartPosition = setPosition;
    (void)updateSetPosition(position, 0);
}

void RotaryValveModeTorv::startRun(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " startRun(" << int{position} << ")");
    // Kept apart from analysisStartPosition, so a run started within an analysis does not
    // overwrite the position the analysis began with.
    runStartPosition = setPosition;
    (void)updateSetPosition(position, 0);
}

void RotaryValveModeTorv::stopRun(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " stopRun(" << int{position} << ")");
    (void)updateSetPosition(position, runStartPosition);
}

void RotaryValveModeTorv::stopAnalysis(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " stopAnalysis(" << int{position} << ")");
    (void)updateSetPosition(position, analysisStartPosition);
}

// Ends the pending command; pendingCommand must not be null. The code is set first, because
// release() gives the signal up and leaves pendingCommand empty, which is what lets the next
// remote command in.
void RotaryValveModeTorv::answer(uint16_t code)
{
    pendingCommand->setReply(code);
    pendingCommand.release()->ReturnToSender();
}

void RotaryValveModeTorv::receiveRemoteTorvilanCommandSig(RemoteTorvilanCommandSig* signal)
{
    SignalHandle<RemoteTorvilanCommandSig> owned(signal);
    // The service sends one command per valve at a time; another one meanwhile waits for nothing.
    if (pendingCommand != nullptr)
    {
        TRACE_STREAM(scope, 1, traceName << " receives RemoteTorvilanCommandSig while a command is pending");
        // The refused signal goes back at once, and the command already pending stays untouched.
        owned->setReply(RemoteTorvilanCommandSig::ERR_BUSY);
        owned.release()->ReturnToSender();
        return;
    }
    // The raw pointer is still usable here: owned holds the signal until one of the cases moves or
    // releases it.
    switch (signal->getCommand())
    {
    case RemoteTorvilanCommandSig::INIT:
        TRACE_STREAM(scope, 1, traceName << " receives RemoteTorvilanCommandSig with command INIT");
        // Parked before the job is queued, since receiveSlaveMessage panics if the job's reply
        // finds no pending command.
        pendingCommand = std::move(owned);
        enqueueCommand(CMD_VALVE_INIT, 0, 0, 0, nullptr, 0);
        return;
    case RemoteTorvilanCommandSig::SWITCH:
    {
        // A position without an entry in positionMap is answered with ERR_INVALID_DATA before
        // anything is parked or queued, so the valve stays free for the next command.
        const uint8_t p = signal->getPosition();
        if (positionMap.count(p) == 0)
        {
            owned->setReply(RemoteTorvilanCommandSig::ERR_INVALID_DATA);
            owned.release()->ReturnToSender();
            return;
        }
        TRACE_STREAM(scope, 1,
                     traceName << " receives RemoteTorvilanCommandSig with command SWITCH, position " << int{p});
        pendingCommand = std::move(owned);
        enqueueCommand(CMD_VALVE_SWITCH, getEncoderPosition(p), p, 0, nullptr, 0);
        return;
    }
    default:
        PANIC("unexpected command");
        return;
    }
}

// Handles the drive's reply to the job in flight. The base sees the message first, then the front
// job is completed, and only after that is the remote command answered.
void RotaryValveModeTorv::receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error)
{
    // Checked first, so a stray or late drive message is dropped instead of reaching the panic
    // below.
    if (!jobInFlight())
    {
        TRACE_STREAM(scope, 1, traceName << " receives a drive message without a job");
        return;
    }
    RotaryValveMode::receiveSlaveMessage(command, encoder, error);
    (void)completeFrontJob();  // a job is in flight
    // Every command other than CMD_VALVE_INIT maps to SWITCH here, which is why the condition
    // below also tests the command itself.
    const uint16_t expected =
        command == CMD_VALVE_INIT ? RemoteTorvilanCommandSig::INIT : RemoteTorvilanCommandSig::SWITCH;
    if ((command != CMD_VALVE_INIT && command != CMD_VALVE_SWITCH) || pendingCommand == nullptr ||
        pendingCommand->getCommand() != expected)
    {
        PANIC("unexpected command");
        return;
    }
    if (command == CMD_VALVE_INIT)
    {
        if (error != 0)
            TRACE_STREAM(scope, 1, traceName << " receives message CMD_VALVE_INIT with error " << error);
        else
            TRACE_STREAM(scope, 1, traceName << " receives message CMD_VALVE_INIT with no error");
        // Error 0 gives OK; error 3, for example, gives 3 + 29 = 32.
        answer(error != 0 ? static_cast<uint16_t>(error + DRIVE_ERROR_OFFSET) : uint16_t{RemoteTorvilanCommandSig::OK});
        // An initialisation leaves position 0, whether it succeeded or not.
        actualPosition = 0;
    }
    else if (error != 0)
    {
        actualPosition = 0;
        TRACE_STREAM(scope, 1,
                     traceName << " receives message CMD_VALVE_SWITCH with error " << error
                               << " and sets actual position to 0");
        answer(static_cast<uint16_t>(error + DRIVE_ERROR_OFFSET));
    }
    else
    {
        // Taken from the encoder value the drive reported, not from the position in the command.
        actualPosition = getValvePosition(encoder);
        TRACE_STREAM(scope, 1,
                     traceName << " receives message CMD_VALVE_SWITCH with no error and sets actual position to "
                               << int{actualPosition});
        answer(RemoteTorvilanCommandSig::OK);
    }
    // Comes last, when the finished job is completed and its command answered.
    sendFirstMessage();
}

void RotaryValveModeTorv::receiveCanSlaveValveSignal(CanSlaveValveSignal* signal)
{
    // The handle takes the signal over before the panic, so it has an owner even if PANIC returns.
    SignalHandle<CanSlaveValveSignal> owned(signal);
    PANIC("mode torv may never receive CanSlaveValveSignal");
}

void RotaryValveModeTorv::receivePositionClusterClientSignal(PositionClusterClientSignal* signal)
{
    SignalHandle<PositionClusterClientSignal> owned(signal);
    PANIC("mode torv may never receive PositionClusterClientSignal");
}

void RotaryValveModeTorv::receivePositionClusterSignal(PositionClusterServerSignal* signal)
{
    SignalHandle<PositionClusterServerSignal> owned(signal);
    PANIC("mode torv may never receive PositionClusterServerSignal");
}
