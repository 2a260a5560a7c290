/*
 * Turns the Totab commands for the transport into jobs or immediate answers. handleTotabSignal
 * picks a handler by token; queries are answered from remembered state, while commands that start
 * a job pass refusedBusy, then any argument checks, then commandAccess, and end in one of the two
 * start methods. Those attach the client's key, the temporary handle and the done and abort events
 * before the job is executed. A refusal goes through failCommand, which also answers the command,
 * so a handler returns right after it. Home and calibration-test jobs run under the robot lock,
 * the others without it.
 */
#include "CommandRefusal.h"
#include "ConcurrTrnspAct_CalibCmd.h"
#include "ConcurrTrnspAct_ControlFractionValve.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "ConcurrTrnspAct_MoveToolNeedle.h"
#include "DeviceConcurrentTransport.h"
#include "DeviceConcurrentTransportTrace.h"
#include "EventController.h"
#include "OpSeqActionLocked.h"
#include "RobotLockedActionMaker.h"
#include "ServiceSlot.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <cmath>
#include <string>

namespace
{
// The location of the home position that the end-of-analysis check expects.
bool IsHomeLocation(const ODF_LocationAddress& location)
{
    int32_t tray = 0, rack = 0, unit = 0, row = 0, column = 0;
    location.Get(tray, rack, unit, row, column);
    // These are fixed numbers, not the bed configuration's home location that a HOME move expands
    // to, so the two must agree for the check to pass after such a move.
    return tray == -1 && rack == 1 && unit == 1 && row == 1 && column == 1;
}
}  // namespace

// True means that the token was recognised, not that the command succeeded: refusals return true
// as well. With false the signal has not been answered here.
bool DeviceConcurrentTransport::handleTotabSignal(TotabSignal* signal)
{
    const int32_t key = clientKey(*signal);
    switch (signal->getToken())
    {
    case TOKEN_POS:
        commandMoveToPos(signal, key);
        return true;
    case TOKEN_FCVALVE:
        commandValve(signal, key);
        return true;
    // Both queries read the same remembered position, so they are answered even while a job runs.
    case TOKEN_POS_QUERY:
    case TOKEN_ACT_POS_QUERY:
        commandPositionQuery(signal);
        return true;
    case TOKEN_ZAXIS_POS_QUERY:
        // Whole millimetres, truncated toward zero.
        signal->setFloat(static_cast<float>(zState.current / 1000), 0, 0);
        answerCommand(signal, 0);
        return true;
    case TOKEN_FCVALVE_QUERY:
        signal->setInt(valveOpen ? 1 : 0, 0, 0);
        answerCommand(signal, 0);
        return true;
    case TOKEN_ZAXIS_POS:
        commandNeedle(signal, key);
        return true;
    case TOKEN_CALIB_STATE_QUERY:
        failCommand(signal, key, PELKO_ROBOT_ACCESS_DENIED);
        return true;
    case TOKEN_CALIB_SCAN:
    case TOKEN_CALIB_EXEC:
    case TOKEN_CALIB_TEST:
        commandCalib(signal, key);
        return true;
    case TOKEN_HOME:
        commandHome(signal, key);
        return true;
    case TOKEN_ANAENDOK:
    case TOKEN_VALVECLOSED:
        commandEndOfAnalysisCheck(signal, key);
        return true;
    default:
        return false;
    }
}

void DeviceConcurrentTransport::commandMoveToPos(TotabSignal* command, int32_t key)
{
    if (refusedBusy(command, key))
        return;
    const int32_t posState = command->getInt(0, 0);
    const int32_t tool = command->getInt(1, 0);
    // Checked before access is requested, so that no temporary handle is obtained for a command
    // that starts no job. If both values are too large, the position is the one reported.
    if (posState > MAX_POS_STATE || tool > MAX_TOOL)
    {
        failCommand(command, key, posState > MAX_POS_STATE ? PELKO_ROBOT_INVALID_POSITION : PELKO_ROBOT_INVALID_TOOL);
        return;
    }
    int32_t handle = 0;
    int32_t temporary = 0;
    if (!commandAccess(command, key, handle, temporary))
        return;
    ODF_LocationAddress location;
    // An address counts only for LOCATION; a functional position gets its location from the bed
    // configuration when the move job expands it.
    if (command->hasArg(2) && posState == TransportPosState::LOCATION)
        location.Set(command->getInt(2, 0), command->getInt(3, 0), command->getInt(4, 0), command->getInt(5, 0),
                     command->getInt(6, 0));
    const std::string text = command->getInstruction();
    auto* job = new ConcurrTrnspAct_MoveToPos(handle, true, TransportPosState(posState, tool, text, location),
                                              CTALP(text, 0), this);
    startCommandJob(command, job, key, temporary);
}

void DeviceConcurrentTransport::commandValve(TotabSignal* command, int32_t key)
{
    int32_t handle = 0;
    int32_t temporary = 0;
    if (refusedBusy(command, key) || !commandAccess(command, key, handle, temporary))
        return;
    startCommandJob(command, new ConcurrTrnspAct_ControlFractionValve(handle, true, command->getInt(0, 0) != 0), key,
                    temporary);
}

void DeviceConcurrentTransport::commandNeedle(TotabSignal* command, int32_t key)
{
    int32_t handle = 0;
    int32_t temporary = 0;
    if (refusedBusy(command, key) || !commandAccess(command, key, handle, temporary))
        return;
    // Millimetres become whole micrometres, rounded down rather than toward zero: 12.3456 gives
    // 12345 and -1.2345 gives -1235.
    const auto zPos_um = static_cast<int32_t>(std::floor(command->getFloat(0, 0) * 1000.0));
    const ZAxisNcbCmd needle(ZAxisNcbCmd::MOVETOZPOS, zPos_um, 0, 500, -1, -1, -1, -1);
    startCommandJob(command, new ConcurrTrnspAct_MoveToolNeedle(handle, needle), key, temporary);
}

// Fills the record and returns 0, or returns an error code and leaves the record as it was.
int32_t DeviceConcurrentTransport::calibRecord(int32_t token, const int32_t (&arguments)[5], CalibCmd& record)
{
    switch (token)
    {
    case TOKEN_CALIB_SCAN:
    {
        // Argument 3 carries the scan's direction and the point: d * 10000 + r.
        const int32_t direction = arguments[3] / 10000;
        const int32_t point = arguments[3] % 10000;
        // With argument 3 at 20015 the direction is 2 and the point 15, giving 7 and 4 here; 10015
        // gives 7 and 3, and a plain 15 gives 6 and 3.
        record = CalibCmd(CalibCmd::POINT_SCAN_FORCE, direction == 1 || direction == 2 ? 7 : 6, direction == 2 ? 4 : 3,
                          arguments[0], arguments[1], arguments[2], point, 0);
        return 0;
    }
    case TOKEN_CALIB_EXEC:
        // The variant selects one of the commands CHECK_STATUS to ONLY_COMPUTE; nothing outside them.
        if (arguments[3] < 0 || arguments[3] > MAX_CALIB_EXEC_VARIANT)
            return RE_BAD_PARAMETER;
        // The sum relies on consecutive enumerators: variant 2 must be the second command after
        // CHECK_STATUS.
        record = CalibCmd(CalibCmd::CHECK_STATUS + arguments[3], 3, 1, arguments[0], arguments[1], arguments[2], 0, 0);
        return 0;
    default:
        record = CalibCmd(16, 0, 0, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]);
        return 0;
    }
}

void DeviceConcurrentTransport::commandCalib(TotabSignal* command, int32_t key)
{
    if (refusedBusy(command, key))
        return;
    int32_t arguments[5] = {};
    // Stops at the first missing argument; the remaining ones stay 0.
    for (uint32_t i = 0; i < 5 && command->hasArg(i); ++i)
        arguments[i] = command->getInt(i, 0);
    CalibCmd record;
    if (const int32_t refused = calibRecord(command->getToken(), arguments, record); refused != 0)
    {
        failCommand(command, key, refused);
        return;
    }
    int32_t handle = 0;
    int32_t temporary = 0;
    if (!commandAccess(command, key, handle, temporary))
        return;
    auto* job = new ConcurrTrnspAct_CalibCmd(handle, record);
    if (command->getToken() == TOKEN_CALIB_TEST)
        startLockedCommandJob(command, job, key, temporary);
    else
        startCommandJob(command, job, key, temporary);
}

void DeviceConcurrentTransport::commandHome(TotabSignal* command, int32_t key)
{
    int32_t handle = 0;
    int32_t temporary = 0;
    if (refusedBusy(command, key) || !commandAccess(command, key, handle, temporary))
        return;
    // TOOL_NONE is accepted here because the move job expands HOME with the needle as its tool;
    // otherwise the move would end with PELKO_ROBOT_INVALID_TOOL.
    auto* job = new ConcurrTrnspAct_MoveToPos(
        handle, true, TransportPosState(TransportPosState::HOME, TransportPosState::TOOL_NONE, "", ODF_LocationAddress()),
        CTALP("Home", 0), this);
    startLockedCommandJob(command, job, key, temporary);
}

// True means that the command has already been refused and answered, so the caller must not use it
// again.
bool DeviceConcurrentTransport::refusedBusy(TotabSignal* command, int32_t key)
{
    if (isIdle(0))
        return false;
    failCommand(command, key, PELKO_ROBOT_ACCESS_DENIED);
    return true;
}

// On success handle and temporary are ready for the job, with temporary starting at 0 so that no
// older value is carried along. On failure the command has been answered and the caller just
// returns.
bool DeviceConcurrentTransport::commandAccess(TotabSignal* command, int32_t key, int32_t& handle, int32_t& temporary)
{
    handle = commandHandle(key);
    temporary = 0;
    if (ensureAccess(key, handle, temporary))
        return true;
    failCommand(command, key, PELKO_ROBOT_ACCESS_DENIED);
    return false;
}

// The reply 0 says that the job was accepted, not that it is finished. The end is reported through
// the sync signal, which therefore moves from the command to the job before the command is
// answered.
void DeviceConcurrentTransport::startCommandJob(TotabSignal* command, ConcurrentTransportAction* job, int32_t key,
                                                int32_t temporary)
{
    job->setReplySignal(command->takeSyncSignal());
    prepareCommandJob(job, key, temporary);
    executeActionToSelf(job);
    answerCommand(command, 0);
}

void DeviceConcurrentTransport::prepareCommandJob(ConcurrentTransportAction* job, int32_t key, int32_t temporary)
{
    job->setDoneEvent(PELKO_ROBOT_CMD_DONE);
    job->setAbortEvent(PELKO_ROBOT_CMD_ABORTED);
    job->ClientPID_Alternative = key;
    job->temporaryHandle = temporary;
}

// Unlike startCommandJob, this copes with a command that has no sync signal, and leaves it to
// executeLocked to choose the action that carries one.
void DeviceConcurrentTransport::startLockedCommandJob(TotabSignal* command, ConcurrentTransportAction* job,
                                                      int32_t key, int32_t temporary)
{
    prepareCommandJob(job, key, temporary);
    SyncSignal* completion = command->takeSyncSignalIfAny();
    // A command the job answers at its end belongs to the job once it is executed.
    const bool answeredAtEnd = command->getToken() == TOKEN_CALIB_TEST;
    // The token is read above and not after executeLocked, because by then the job may already
    // have answered the command.
    if (answeredAtEnd)
        job->setCommand(command);
    executeLocked(job, completion, ROBOT_LOCK_MASK);
    if (!answeredAtEnd)
        answerCommand(command, 0);
}

// The reply signal goes to the outermost action: the lock wrapper if there is a maker, otherwise
// the job itself, which then runs without the lock. This ties the caller's wait to the whole
// sequence and not just to the inner job.
void DeviceConcurrentTransport::executeLocked(ConcurrentTransportAction* job, SyncSignal* replySignal, uint32_t mask)
{
    RobotLockedActionMaker* maker = ServiceSlot<RobotLockedActionMaker>::Get();
    if (maker == nullptr)
    {
        if (replySignal != nullptr)
            job->setReplySignal(replySignal);
        executeActionToSelf(job);
        return;
    }
    OpSeqActionLocked* locked = maker->create(mask, job->name());
    locked->forwardToDevice(job);
    if (replySignal != nullptr)
        locked->setReplySignal(replySignal);
    executeActionToSelf(locked);
}

// A command from the command unit learns of the refusal from the reply alone; for others the
// client's event group is sent an event first.
void DeviceConcurrentTransport::failCommand(TotabSignal* command, int32_t key, int32_t reply)
{
    if (!command->isFromCommandUnit())
        EventController::sendEventToGroup(static_cast<uint32_t>(queryAndRegisterClientECGroup(key, 0, false)), 'E',
                                          PELKO_ROBOT_ACCESS_DENIED, 0, 0, 0);
    answerCommand(command, reply);
}

void DeviceConcurrentTransport::commandPositionQuery(TotabSignal* command)
{
    // The layout matches the arguments of a move command: position state, tool, then the five
    // location numbers at 2 to 6. The name follows at 8.
    int32_t values[7] = {currentPosition.PosState, currentPosition.Tool};
    currentPosition.TRURC.Get(values[2], values[3], values[4], values[5], values[6]);
    for (uint32_t i = 0; i < 7; ++i)
        command->setInt(values[i], i, 0);
    command->setFloat(0.0f, 7, 0);
    command->setStr(currentPosition.Name.c_str(), 8, 0);
    answerCommand(command, 0);
}

// The reply is a sum: 10 for an arm away from home and 1 for an open valve, so 11 means both.
// TOKEN_VALVECLOSED skips the home test and can give only 0 or 1.
void DeviceConcurrentTransport::commandEndOfAnalysisCheck(TotabSignal* command, int32_t key)
{
    int32_t failure = 0;
    if (command->getToken() == TOKEN_ANAENDOK && !IsHomeLocation(currentPosition.TRURC))
        failure = 10;
    if (valveOpen)
        failure += 1;
    if (failure == 0)
    {
        answerCommand(command, 0);
        return;
    }
    // Argument 0 selects what happens besides the error reply. Cases 1 and 2 have to act before
    // failCommand answers the command, while it can still be used.
    switch (command->getInt(0, 0))
    {
    case 1:
        // The command's sequencer wait is not completed.
        if (SyncSignal* sync = command->takeSyncSignalIfAny())
            sync->free();
        break;
    case 2:
        // The stop it asks for is refused.
        RefuseCommand(*command, failure, "~ROBOT:ANAENDOK: not at HOME or Valve open: " + std::to_string(failure));
        break;
    default:
        break;
    }
    failCommand(command, key, failure);
}
