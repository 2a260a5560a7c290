// The instrument commands of the Z axis: moves, homing, switch-off, reset, initialisation, the position
// query, the bottom sensing and the block time-out of target moves. A job runs in a robot-locked
// action on this device; the bottom sensing answers when its job ends.
#include "DeviceZAxis.h"

#include "ActionDeviceZAxis.h"
#include "OpSeqActionLocked.h"
#include "RobotLockedActionMaker.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "DeviceZAxisTrace.h"
#include "ZAxisMotor.h"

#include <algorithm>
#include <cmath>

namespace
{
using A = ActionDeviceZAxis;

// The locks of the transport and the Z axis.
constexpr uint32_t TRANSPORT_AND_Z_AXIS = 1;
// A block time-out below this switches the time-out off.
constexpr int32_t BLOCK_TIMEOUT_MIN_MS = 1000;
constexpr int32_t BLOCK_TIMEOUT_MAX_MS = 10000;
// The fixed limits of the bottom sensing's speed (um/s) and current (mA).
constexpr double BOTTOM_SENSE_FIXED_SPEED_UMPS = 1000000.0;
constexpr int32_t BOTTOM_SENSE_FIXED_CURRENT_MA = 4000;
constexpr int32_t DEFAULT_BLOCK_TIMEOUT_MS = 5000;

// Rounds rather than truncates: 0.7 held as a float is slightly less, so cutting off after the
// multiplication would give 699 instead of 700.
int32_t Micrometres(TotabSignal* command, uint32_t index)
{
    return static_cast<int32_t>(std::lround(static_cast<double>(command->getFloat(index, 0)) * 1000.0));
}

bool InWorkingRange(int32_t z) { return z >= DeviceZAxis::Z_LOWEST_UM && z <= DeviceZAxis::Z_HIGHEST_UM; }

// Maps each negative value to exactly -1, the one value jobBottomSense tests for. A current of -7
// would otherwise be halved to a monitor limit of -3.
int32_t DefaultWhenNegative(int32_t value) { return value < 0 ? -1 : value; }
}  // namespace

// Returns false for an unknown token and leaves that signal unanswered for the caller. For most
// tokens the answer tells whether the job was started, not how it ended.
bool DeviceZAxis::handleTotabSignal(TotabSignal* signal)
{
    int32_t reply = 0;
    switch (signal->getToken())
    {
    case TOKEN_POS:
    case TOKEN_Z:
        reply = commandMove(signal);
        break;
    case TOKEN_HOME:
        // The action is created after the check, so this refusal leaves nothing to free. Reset,
        // off and init have no such check; jobReset starts a needed initialisation itself.
        reply = initState != INITIALIZED ? PELKO_ROBOT_NOT_INITIALIZED
                                         : runCommandJob(signal, new A(this, A::JOB_HOME), TRIGGER_OPERATING, false);
        break;
    case TOKEN_RESET:
        reply = runCommandJob(signal, new A(this, A::JOB_RESET), TRIGGER_OPERATING, false);
        break;
    case TOKEN_OFF:
        reply = runCommandJob(signal, new A(this, A::JOB_OFF), 0, false);
        break;
    case TOKEN_INIT:
        reply = runCommandJob(signal, new A(this, A::JOB_Z_INIT), TRIGGER_INIT_DONE, false);
        break;
    case TOKEN_POS_QUERY:
        reply = commandPositionQuery(signal);
        break;
    case TOKEN_BOTTOM_SENSE:
    case TOKEN_BOTTOM_SENSE_FIXED:
        reply = commandBottomSense(signal);
        // Once started, the command belongs to the job and answerReplyCommand returns it at the
        // end, so it must not be touched here. A refused one is answered below.
        if (reply == 0)
            return true;
        break;
    case TOKEN_BLOCK_TIMEOUT:
    {
        // Two steps: 15000 is clamped to 10000, 1000 stays, and 999 becomes 0.
        const int32_t timeout = std::clamp(signal->getInt(0, 0), 0, BLOCK_TIMEOUT_MAX_MS);
        blockTimeOut_ms = timeout < BLOCK_TIMEOUT_MIN_MS ? 0 : timeout;
        blockShutOff = signal->getInt(1, 0) != 0;
        break;
    }
    case TOKEN_BLOCK_TIMEOUT_QUERY:
        signal->setInt(blockTimeOut_ms, 0, 0);
        signal->setInt(blockShutOff ? 1 : 0, 1, 0);
        break;
    default:
        return false;
    }
    signal->setReplyCode(reply);
    signal->setAck(reply == 0 ? 1 : 0);
    signal->ReturnToSender();
    return true;
}

// TOKEN_POS accepts just the working range and leaves speed and current open. TOKEN_Z also takes a
// speed in mm/s and a current in mA, where values of 0 or less become -1 in createMoveAction.
int32_t DeviceZAxis::commandMove(TotabSignal* command)
{
    if (initState != INITIALIZED || !inOperatingState)
        return PELKO_ROBOT_NOT_INITIALIZED;
    const int32_t z = Micrometres(command, 0);
    if (command->getToken() == TOKEN_POS)
    {
        if (!InWorkingRange(z))
            return REPLY_INVALID;
        return runCommandJob(command,
                             new A(this, A::JOB_MOVE_TO_POS, z, -1, -1, 0, 0, 0, 0, blockTimeOut_ms, blockShutOff),
                             TRIGGER_OPERATING, false);
    }
    // A target above the working range homes the axis.
    if (z < Z_LOWEST_UM)
        return REPLY_INVALID;
    const auto speed = static_cast<int32_t>(command->getFloat(1, 0));
    return runCommandJob(
        command,
        new A(this, A::JOB_MOVE_TO_POS, z, speed, command->getInt(2, 0), 0, 0, 0, 0, blockTimeOut_ms, blockShutOff),
        TRIGGER_OPERATING, false);
}

// Answered at once with the present position, as the moves are answered: a controller that waited for
// the end of the jobs ahead would hold every other controller of the module meanwhile. The query's job
// follows them and carries the command's completion.
int32_t DeviceZAxis::commandPositionQuery(TotabSignal* command)
{
    if (initState != INITIALIZED)
    {
        // Gives the refused query a defined value in its answer.
        command->setFloat(0.0F, 0, 0);
        return PELKO_ROBOT_NOT_INITIALIZED;
    }
    command->setFloat(static_cast<float>(position() / 1000), 0, 0);
    return runCommandJob(command, new A(this, A::JOB_QUERY_POS), 0, false);
}

int32_t DeviceZAxis::commandBottomSense(TotabSignal* command)
{
    if (initState != INITIALIZED || !inOperatingState)
        return PELKO_ROBOT_NOT_INITIALIZED;
    const int32_t z = Micrometres(command, 0);
    const int32_t lowest = Micrometres(command, 1);
    const int32_t finalRelative = Micrometres(command, 2);
    const auto speed = static_cast<int32_t>(command->getFloat(3, 0) + 0.5F);
    const int32_t current = command->getInt(4, 0);
    const bool fixedLimits = command->getToken() == TOKEN_BOTTOM_SENSE_FIXED;
    const double speedLimit =
        fixedLimits ? BOTTOM_SENSE_FIXED_SPEED_UMPS : (motor != nullptr ? motor->getSpeed() : 0.0);
    const int32_t currentLimit = fixedLimits ? BOTTOM_SENSE_FIXED_CURRENT_MA : zCurrent();
    // speed is in mm/s and the limit in um/s, hence the factor. With the fixed limits 1000 mm/s
    // passes and 1001 does not; without a motor the other limit is 0, which refuses any positive
    // speed. Whether z lies above lowest is checked by the job itself.
    if (!InWorkingRange(z) || !InWorkingRange(lowest) || speed * 1000.0 > speedLimit || current > currentLimit)
        return REPLY_INVALID;
    return runCommandJob(command,
                         new A(this, A::JOB_BOTTOM_SENSE, z, -1, -1, lowest, finalRelative, DefaultWhenNegative(speed),
                               DefaultWhenNegative(current), DEFAULT_BLOCK_TIMEOUT_MS, false),
                         TRIGGER_OPERATING, true);
}

// Takes ownership of job: both refusals free it, and success passes it on to the locked action. A
// return of 0 means started, not done. With answerAtEnd the caller must not use the command after
// a 0.
int32_t DeviceZAxis::runCommandJob(TotabSignal* command, ActionDeviceZAxis* job, int32_t doneTrigger, bool answerAtEnd)
{
    if (!commandJobs.mayStart(command->getCuId()))
    {
        TRACE_STREAM(deviceZAxisTrace, 1, "Z axis busy: '" << command->getInstruction() << "' not started");
        job->free();
        return REPLY_INVALID;
    }
    OpSeqActionLocked* locked = MakeRobotLockedAction(TRANSPORT_AND_Z_AXIS, command->getInstruction().c_str());
    if (locked == nullptr)
    {
        TRACE_STREAM(deviceZAxisTrace, 1, "No robot lock: '" << command->getInstruction() << "' not started");
        job->free();
        return PELKO_ROBOT_CMD_FAILED;
    }
    locked->setDoneEvent(PELKO_Z_MOVE_DONE);
    locked->setAbortEvent(PELKO_Z_ABORTED);
    locked->setErrorEvent(PELKO_Z_ERROR);
    locked->setErrorTrigger(TRIGGER_NOT_INITIALIZED);
    // 0 stands for no trigger, as for the switch-off and the position query.
    if (doneTrigger != 0)
        locked->setDoneTrigger(doneTrigger);
    if (job->job == A::JOB_Z_INIT)
        locked->setAbortTrigger(TRIGGER_NOT_INITIALIZED);
    // The sync signal moves from the command to the locked action, so it can outlast a command
    // that is answered right after the start.
    locked->setReplySignal(command->takeSyncSignalIfAny());
    // Set after the last refusal: handleTotabSignal answers a refused command, so a job freed
    // earlier must not hold it as well.
    if (answerAtEnd)
        job->replyCommand = command;
    locked->forwardToDevice(job);
    // Booked before the start, so that receiveSignal finds the entry when the locked action comes
    // back, and while the command can still be read.
    commandJobs.started(locked, command->getCuId());
    executeActionToSelf(locked);
    return 0;
}

// Called for each finished job; without a stored command it does nothing.
void DeviceZAxis::answerReplyCommand(ActionDeviceZAxis& action, int32_t reply)
{
    TotabSignal* command = action.replyCommand;
    if (command == nullptr)
        return;
    // Cleared before the command goes back, so that the action's destructor does not answer it a
    // second time.
    action.replyCommand = nullptr;
    // The results go behind the sensing's own parameters, which use the indexes 0 to 4.
    command->setFloat(static_cast<float>(action.zBottom_um / 1000), 5, 0);
    command->setInt(action.foundBottom ? 1 : 0, 6, 0);
    command->setReplyCode(reply);
    command->setAck(reply == 0 ? 1 : 0);
    command->ReturnToSender();
}
