// The job sequences of the Z-axis device. Each job records its failures as entries of the action's
// trace list and finishes with 0, which the job end turns into the first code this device recorded.
#include "DeviceZAxis.h"

#include "ActionDeviceZAxis.h"
#include "Assertion.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorDrive.h"
#include "DeviceZAxisTrace.h"
#include "EventController.h"
#include "OpSeqActionSerial.h"
#include "Trace.h"
#include "ZAxisMotor.h"

#include <algorithm>

namespace
{
using A = ActionDeviceZAxis;

constexpr int32_t PELKO_Z_INIT_FAILED = 29538;
constexpr int32_t PELKO_ZAXIS_ERROR = 29596;
constexpr int32_t PELKO_AXIS_INIT_INDEX_FAILED = 29636;

// Positions of the initialisation and the homing.
constexpr int32_t INIT_HOME_BLOCK_SEARCH_UM = 181500;
constexpr int32_t INIT_LEAVE_BLOCK_UM = -4000;
// Used twice: as the relative distance of the second approach and as the absolute position then
// assigned to the block.
constexpr int32_t INIT_BACK_TO_BLOCK_UM = 8000;
constexpr int32_t HOME_TARGET_UM = 8000;
constexpr int32_t HOME_BELOW_BLOCK_UM = 100;
constexpr int32_t LEAVE_HOME_TARGET_UM = 5100;
constexpr int32_t BOTTOM_MIN_DISTANCE_UM = 50;

// A missing action counts as aborted, so a step without a result is not taken for a success.
int32_t ReplyOf(OpSeqAction* action) { return action != nullptr ? action->getReply() : OpSeqAction::RE_ABORTED; }

int32_t ClampToWorkingRange(int32_t z) { return std::clamp(z, DeviceZAxis::Z_LOWEST_UM, DeviceZAxis::Z_HIGHEST_UM); }
}  // namespace

// Runs one step of the current job. A step usually starts a sub-action and returns; when that has
// ended, the job is entered again with its state one higher. Hence setState(90) before a
// sub-action leads to state 91.
void DeviceZAxis::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<ActionDeviceZAxis>(getCurrentAction(channel));
    if (action == nullptr)
    {
        // No action at all is harmless, but one of a foreign type cannot be run here.
        if (getCurrentAction(channel) != nullptr)
            PANIC("Unknown action");
        return;
    }
    if (getState(channel) == 0)
        TRACE_STREAM(deviceZAxisTrace, 1, "DeviceZAxis::doAction(" << getName() << "): " << action->getJobName());
    switch (action->job)
    {
    case A::JOB_RESET:
        jobReset(*action, channel);
        return;
    case A::JOB_OFF:
        jobOff(*action, channel);
        return;
    case A::JOB_HOME:
        jobHome(*action, channel);
        return;
    case A::JOB_MOVE_TO_POS:
        jobMoveToPos(*action, channel);
        return;
    case A::JOB_QUERY_POS:
        if (initState == INITIALIZED)
        {
            // The query is a single step: it stores the position in the action and moves nothing.
            action->zPos_um = position();
            finishAction(0, channel);
        }
        else
            finishAction(PELKO_ROBOT_NOT_INITIALIZED, channel);
        return;
    case A::JOB_BOTTOM_SENSE:
        jobBottomSense(*action, channel);
        return;
    case A::JOB_PARK:
        jobPark(*action, channel);
        return;
    // JOB_Z_INIT ends up here, and so would any job number without a case of its own.
    default:
        jobInit(*action, channel);
        return;
    }
}

// The sub-job runs on this device and channel with the parameters of the short constructor, so
// speed and current stay open.
void DeviceZAxis::runSubJob(int32_t job, uint32_t channel) { executeSubAction(new ActionDeviceZAxis(this, job), channel); }

void DeviceZAxis::runMoveSubJob(int32_t zPos_um, int32_t speed_mmps, int32_t current_mA, uint32_t channel)
{
    executeSubAction(new ActionDeviceZAxis(this, A::JOB_MOVE_TO_POS, zPos_um, speed_mmps, current_mA, 0, 1000, -1, -1,
                                           5000, false),
                     channel);
}

// A sub-job keeps its failures in its own trace list. Without this copy they would not count
// towards the parent's reply. The order matters too, because the first code becomes the reply.
void DeviceZAxis::appendReturnedEntries(ActionDeviceZAxis& action, uint32_t channel)
{
    if (auto* returned = signalCast<ActionDeviceZAxis>(getReturnedAction(channel)))
        action.traceList.appendAll(returned->traceList);
}

void DeviceZAxis::finishAfterSubJob(ActionDeviceZAxis& action, uint32_t channel, int32_t reply)
{
    appendReturnedEntries(action, channel);
    action.zPosAct_um = position();
    finishAction(reply, channel);
}

// True means that the job has already been finished, and the caller must return at once.
// answerCode chooses whether the code is passed to finishAction directly or left to the trace
// list. JOB_HOME does not use this check, since homing is also the way back from the switched-off
// state.
bool DeviceZAxis::refusedWithoutOperatingAxis(ActionDeviceZAxis& action, uint32_t channel, bool answerCode)
{
    int32_t code = 0;
    if (initState != INITIALIZED)
        code = A::RE_NOT_INITIALIZED;
    else if (!inOperatingState)
        code = A::RE_MOTOR_SHUTOFF;
    else
        return false;
    action.traceList.append(ActionTraceEntry(code, PELKO_Z_ERROR, code));
    finishAction(answerCode ? code : 0, channel);
    return true;
}

// State 0 starts the reference run, 1 judges it, 2 ends after the homing, and 91 ends after a
// failure and the switch-off.
void DeviceZAxis::jobInit(ActionDeviceZAxis& action, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
    {
        TRACE_STREAM(deviceZAxisTrace, 1, "prepare init...");
        EventController::sendTrigger(TRIGGER_INITIALIZING);
        const int32_t axis = motor != nullptr ? motor->getMotorId() : 0;
        auto* init = new OpSeqActionSerial();
        init->addOpSeqAction(new BLDCMotorAction(axis, BLDCMotorAction::INIT, 0, -1, -1));
        // The three moves are relative, as no reference exists yet: up against the block, 4000 um
        // back, then up to 8000 um against it again. The position reached there is then defined as
        // 8000 um, which makes the later absolute moves possible.
        init->addOpSeqAction(createMoveAction(INIT_HOME_BLOCK_SEARCH_UM, -1, zCurrent(), false, homeBlockMonitor));
        init->addOpSeqAction(createMoveAction(INIT_LEAVE_BLOCK_UM, -1, zCurrentLeaveHome(), false, leaveHomeMonitor));
        init->addOpSeqAction(createMoveAction(INIT_BACK_TO_BLOCK_UM, -1, zCurrent(), false, homeBlockMonitor));
        init->addOpSeqAction(new BLDCMotorAction(axis, BLDCMotorAction::SET_ACTPOS_TO_REF,
                                                 motor != nullptr ? motor->positionToCounts(INIT_BACK_TO_BLOCK_UM) : 0));
        // Changed before the run starts, so that move, homing and query commands are refused while
        // the positions have no valid reference.
        initState = INITIALIZING;
        inOperatingState = false;
        reportStateChange();
        // Forgets an earlier homing; otherwise the JOB_HOME that follows might finish without
        // moving.
        homeState = -1;
        executeSubAction(init, channel);
        return;
    }
    case 1:
    {
        const int32_t reply = ReplyOf(getReturnedAction(channel));
        // Set before the homing sub-job starts, because jobHome refuses an axis that is not
        // initialised.
        initState = reply == 0 ? INITIALIZED : INIT_NEEDED;
        inOperatingState = initState == INITIALIZED;
        reportStateChange();
        logMove("init home", INIT_BACK_TO_BLOCK_UM, -1, actualCurrent(), 0, "INIT");
        if (initState == INITIALIZED)
        {
            runSubJob(A::JOB_HOME, channel);
            return;
        }
        TRACE_STREAM(deviceZAxisTrace, 1, "init failed.");
        // The returned action is the whole sequence, so the step that failed is fetched
        // separately. A failed index search gets its own entry; being the first, it makes the
        // reply RE_MOTOR_ERROR instead of RE_INIT_FAILED.
        auto* failed = signalCast<BLDCMotorAction>(getFailedReturnedAction(channel));
        if (failed != nullptr && failed->job == BLDCMotorAction::INIT &&
            failed->getReply() == BLDCMotorAction::RE_INDEXSEARCH_FAILED)
            action.traceList.append(ActionTraceEntry(A::RE_MOTOR_ERROR, PELKO_AXIS_INIT_INDEX_FAILED, failed->motorId));
        setState(90, channel);
        runSubJob(A::JOB_OFF, channel);
        return;
    }
    case 2:
        // A failed homing shows up in the reply through its entries, while initState stays
        // INITIALIZED and a later homing can be tried without a new reference run.
        appendReturnedEntries(action, channel);
        finishAction(0, channel);
        return;
    default:
        appendReturnedEntries(action, channel);
        action.traceList.append(ActionTraceEntry(A::RE_INIT_FAILED, PELKO_Z_INIT_FAILED, 0));
        finishAction(0, channel);
        return;
    }
}

// Homes in three moves: 10 goes up to the block with the normal current, 11 presses against it
// with the homing current, and 12 settles just below the position found. After each move the axis
// must still stand above HOME_ABOVE_UM.
void DeviceZAxis::jobHome(ActionDeviceZAxis& action, uint32_t channel)
{
    // Records the failure first and then switches the motor off. The job ends in state 91 with
    // RE_NOT_REACHED_HOMEBLOCK as its reply.
    const auto failHoming = [&] {
        action.traceList.append(ActionTraceEntry(A::RE_NOT_REACHED_HOMEBLOCK, PELKO_Z_ERROR, A::RE_NOT_REACHED_HOMEBLOCK));
        setState(90, channel);
        runSubJob(A::JOB_OFF, channel);
    };
    const int32_t state = getState(channel);
    // Evaluated just in the states that follow a move of this job; in the others there is no move
    // result to judge.
    const bool moved = state >= 11 && state <= 13 && ReplyOf(getReturnedAction(channel)) == 0;
    switch (state)
    {
    case 0:
        if (initState != INITIALIZED)
        {
            action.traceList.append(ActionTraceEntry(A::RE_NOT_INITIALIZED, PELKO_Z_ERROR, A::RE_NOT_INITIALIZED));
            finishAction(0, channel);
            return;
        }
        // Both conditions are needed: the flag alone would miss an axis that has dropped since the
        // last homing.
        if (homeState == 1 && position() > HOME_ABOVE_UM)
        {
            TRACE_STREAM(deviceZAxisTrace, 1, "already at home finally.");
            finishAction(0, channel);
            return;
        }
        // Jumps to 10 so that the results arrive in 11 to 13, then starts the first move in the
        // same call.
        setState(10, channel);
        [[fallthrough]];
    case 10:
        TRACE_STREAM(deviceZAxisTrace, 1, "move to home...");
        // Stays unknown until state 13, so an interrupted homing is not mistaken for a finished
        // one.
        homeState = -1;
        executeSubAction(createMoveAction(HOME_TARGET_UM, action.speed_mmps, zCurrent(), true, homingMonitor), channel);
        return;
    case 11:
        logReturnedMove("home prelim", channel);
        if (moved && position() > HOME_ABOVE_UM)
            executeSubAction(createMoveAction(HOME_TARGET_UM, action.speed_mmps, zCurrentHome(), true, homingMonitor),
                             channel);
        else
            failHoming();
        return;
    case 12:
        logReturnedMove("home block low-force", channel);
        if (moved)
            action.zPos_um = position();
        // The final position follows the block as measured, not a fixed value: a block found at
        // 7950 um gives a target of 7850 um.
        if (moved && position() > HOME_ABOVE_UM)
            executeSubAction(
                createMoveAction(position() - HOME_BELOW_BLOCK_UM, action.speed_mmps, zCurrent(), true, homingMonitor),
                channel);
        else
            failHoming();
        return;
    case 13:
        logReturnedMove("home ready", channel);
        if (moved && position() > HOME_ABOVE_UM)
        {
            TRACE_STREAM(deviceZAxisTrace, 1, "motor current at adaptive home-pos: " << actualCurrent());
            homeState = 1;
            // This brings an axis that was switched off but is still initialised back into
            // operation, without a new reference run.
            inOperatingState = true;
            reportStateChange();
            finishAction(0, channel);
        }
        else
            failHoming();
        return;
    default:
        appendReturnedEntries(action, channel);
        finishAction(0, channel);
        return;
    }
}

// Normal path: 2 leaves home, 3 checks that, 4 moves to the target and 5 checks the result. 21 and
// 81 follow a homing, 91 a switch-off.
void DeviceZAxis::jobMoveToPos(ActionDeviceZAxis& action, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
        TRACE_STREAM(deviceZAxisTrace, 1, action.printParams(" "));
        if (refusedWithoutOperatingAxis(action, channel, false))
            return;
        // Tested before the clamping, which would otherwise turn such a target into Z_HIGHEST_UM
        // and lose the request to home.
        if (action.zPos_um > Z_HIGHEST_UM)
        {
            setState(80, channel);
            runSubJob(A::JOB_HOME, channel);
            return;
        }
        action.zPos_um = ClampToWorkingRange(action.zPos_um);
        // Low enough already, so the slower way through state 2 is skipped. The function calls
        // itself because falling through would lead into that very state.
        if (position() <= LEAVE_HOME_ABOVE_UM)
        {
            setState(4, channel);
            jobMoveToPos(action, channel);
            return;
        }
        setState(2, channel);
        [[fallthrough]];
    case 2:
        TRACE_STREAM(deviceZAxisTrace, 1, "move away from home...");
        homeState = 0;
        // Uses the current meant for leaving home. The requested current applies from the second
        // move on.
        executeSubAction(
            createMoveAction(LEAVE_HOME_TARGET_UM, action.speed_mmps, zCurrentLeaveHome(), true, leaveHomeMonitor),
            channel);
        return;
    case 3:
        logReturnedMove("leave home", channel);
        if (ReplyOf(getReturnedAction(channel)) != 0)
        {
            action.traceList.append(ActionTraceEntry(A::RE_MOVE_FAILED, PELKO_ZAXIS_ERROR, A::RE_MOVE_FAILED));
            setState(90, channel);
            runSubJob(A::JOB_OFF, channel);
            return;
        }
        setState(4, channel);
        [[fallthrough]];
    case 4:
        TRACE_STREAM(deviceZAxisTrace, 1, "move to target pos...");
        // Set again here, since a start below the home area does not pass through state 2.
        homeState = 0;
        // Taken from the device when the move starts, so a time-out command also affects jobs that
        // were queued before it.
        toPosMonitor.BlockTimeout_ms = blockTimeOut_ms;
        executeSubAction(createMoveAction(action.zPos_um, action.speed_mmps, action.current_mA, true, toPosMonitor),
                         channel);
        return;
    case 5:
        logReturnedMove("to pos", channel);
        action.zPosAct_um = position();
        if (ReplyOf(getReturnedAction(channel)) == 0)
        {
            finishAction(0, channel);
            return;
        }
        TRACE_STREAM(deviceZAxisTrace, 1, "...detected block.");
        // Recorded before the homing or the switch-off runs, so the reply stays RE_MOVE_FAILED
        // even if the homing fails as well.
        action.traceList.append(ActionTraceEntry(A::RE_MOVE_FAILED, PELKO_Z_ERROR, A::RE_MOVE_FAILED));
        // Without shut-off the axis clears the obstacle by homing and stays in operation; with it
        // the motor is switched off where it stands.
        if (!blockShutOff)
        {
            setState(20, channel);
            runSubJob(A::JOB_HOME, channel);
            return;
        }
        setState(90, channel);
        runSubJob(A::JOB_OFF, channel);
        return;
    // A failed switch-off passes its own code on. If it succeeded, the 0 lets the recorded move
    // failure become the reply.
    case 91:
        finishAfterSubJob(action, channel, ReplyOf(getReturnedAction(channel)));
        return;
    default:
        // The homing after a block (21) or for a target above the working range (81).
        finishAfterSubJob(action, channel, 0);
        return;
    }
}

// Moves to the start height, then down until something blocks, then to the final height. States 1
// and 2 judge these moves, 3 ends the job.
void DeviceZAxis::jobBottomSense(ActionDeviceZAxis& action, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
        if (refusedWithoutOperatingAxis(action, channel, true))
            return;
        action.zPos_um = ClampToWorkingRange(action.zPos_um);
        action.zPosBtmSenseLowest_um = ClampToWorkingRange(action.zPosBtmSenseLowest_um);
        // Compared after the clamping, since two different requests can end on the same limit.
        // Equal heights would leave no distance to sense.
        if (action.zPos_um <= action.zPosBtmSenseLowest_um)
        {
            action.traceList.append(ActionTraceEntry(A::RE_INVALID_Z_POS, PELKO_Z_ERROR, A::RE_INVALID_Z_POS));
            finishAction(A::RE_INVALID_Z_POS, channel);
            return;
        }
        runMoveSubJob(action.zPos_um, action.speed_mmps, action.current_mA, channel);
        return;
    case 1:
    {
        appendReturnedEntries(action, channel);
        action.zPosAct_um = position();
        // The failed move has already homed or switched off by itself, and its copied entry
        // supplies the reply.
        if (ReplyOf(getReturnedAction(channel)) != 0)
        {
            finishAction(0, channel);
            return;
        }
        // Half the current in force becomes the monitor limit: 1500 mA gives 750. With -1 the axis
        // setting is used for that, while the move still gets -1. The limit has to be set before
        // the move is built with this monitor.
        const int32_t current = action.currentBtmSense_mA == -1 ? zCurrent() : action.currentBtmSense_mA;
        bottomSenseMonitor.CtrlDecay_CurrentLimit_mA = current / 2;
        executeSubAction(createMoveAction(action.zPosBtmSenseLowest_um, action.speedBtmSense_mmps,
                                          action.currentBtmSense_mA, true, bottomSenseMonitor),
                         channel);
        return;
    }
    case 2:
    {
        logReturnedMove("bottom sense", channel);
        // Without a block this is simply where the move ended, so zBottom_um has to be read
        // together with foundBottom.
        action.zPosAct_um = action.zBottom_um = position();
        auto* sense = signalCast<BLDCMotorAction>(getReturnedAction(channel));
        const uint32_t blocked = BLDCMotorDrive::TransientMonitorState::BLOCKED_POS |
                                 BLDCMotorDrive::TransientMonitorState::BLOCKED_CURR;
        // Either kind of block counts. The monitor word decides here, not the reply of the move.
        action.foundBottom = sense != nullptr && (sense->transientMonitorWord & blocked) != 0;
        int32_t target = action.zPos_um;
        // A negative value sends the axis back to the start height, and a bottom not found then
        // shows in foundBottom alone, without a failure entry.
        if (action.zPosBtmSenseFinalRel_um >= 0)
        {
            target = action.zBottom_um + action.zPosBtmSenseFinalRel_um;
            // Keeps at least 50 um of distance: with the bottom at 20000 um, a relative height of
            // 10 gives 20050 instead of 20010, and 1000 gives 21000.
            if (action.foundBottom)
                target = std::max(target, action.zBottom_um + BOTTOM_MIN_DISTANCE_UM);
            else
                action.traceList.append(ActionTraceEntry(A::RE_BOTTOMSENSE_FAILED, PELKO_ZAXIS_ERROR,
                                                         A::RE_BOTTOMSENSE_FAILED));
        }
        // Also runs when no bottom was found, so the axis is raised before the failure is
        // reported.
        runMoveSubJob(target, action.speed_mmps, action.current_mA, channel);
        return;
    }
    default:
        finishAfterSubJob(action, channel, 0);
        return;
    }
}

// Passes on the reply of the shutdown directly and records no trace entry, unlike the other
// multi-step jobs.
void DeviceZAxis::jobOff(ActionDeviceZAxis&, uint32_t channel)
{
    if (getState(channel) == 0)
    {
        // Cleared before the shutdown starts, so that no new move is accepted while the motor is
        // going off.
        inOperatingState = false;
        reportStateChange();
        homeState = -1;
        executeSubAction(new BLDCMotorAction(motor != nullptr ? motor->getMotorId() : 0, BLDCMotorAction::SHUTDOWN, 0,
                                             -1, -1, -1, BLDCMotorAction::unsetTransientMonitorConfig()),
                         channel);
        return;
    }
    OpSeqAction* shutdown = getReturnedAction(channel);
    const int32_t reply = ReplyOf(shutdown);
    logMove("OFF", position(), 0, 0, reply, shutdown != nullptr ? shutdown->getResultText() : "");
    finishAction(reply, channel);
}

// Brings the axis home from any state, with the initialisation first if that is needed.
void DeviceZAxis::jobReset(ActionDeviceZAxis& action, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
        if (initState != INITIALIZED)
        {
            runSubJob(A::JOB_Z_INIT, channel);
            return;
        }
        // Skips state 1, which belongs to the path through the initialisation; both paths end in
        // state 11.
        setState(10, channel);
        runSubJob(A::JOB_HOME, channel);
        return;
    // The homing follows even a failed initialisation. It is then refused, but its entry comes
    // second, so the reply still names the cause.
    case 1:
        appendReturnedEntries(action, channel);
        action.zPosAct_um = position();
        setState(10, channel);
        runSubJob(A::JOB_HOME, channel);
        return;
    default:
        finishAfterSubJob(action, channel, 0);
        return;
    }
}

// Homes and then switches off. The switch-off does not depend on the result of the homing, whose
// failure still reaches the reply through the copied entries.
void DeviceZAxis::jobPark(ActionDeviceZAxis& action, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
        runSubJob(A::JOB_HOME, channel);
        return;
    case 1:
        appendReturnedEntries(action, channel);
        action.zPosAct_um = position();
        runSubJob(A::JOB_OFF, channel);
        return;
    default:
        finishAfterSubJob(action, channel, 0);
        return;
    }
}
