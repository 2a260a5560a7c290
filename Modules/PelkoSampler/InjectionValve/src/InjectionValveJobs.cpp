// The injection valve's jobs: each runs on the channel's state word, starting sub-actions (drive
// actions, waits, serial composites and sub-jobs of the valve itself) and going on in the next state
// when they return.
#include "InjectionValve.h"

#include "Assertion.h"
#include "DiagBuffer.h"
#include "InjectionValveAction.h"
#include "InjectionValveConversions.h"
#include "InjectionValvePositions.h"
#include "ODFObject_InjectionValvePod.h"
#include "ODF_LocalObjectContainer.h"
#include "OLStepperMotorAction.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OpSeqActionSerial.h"
#include "OpSeqActionWait.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope& jobTrace = InjectionValve::traceScope();
// A scope of its own lets the diagnostic line of each move be traced apart from the job messages.
TraceScope diagTrace("InjectionValveDiag");

namespace conv = InjectionValveConversions;
namespace P = InjectionValvePositions;
using A = InjectionValveAction;
using M = OLStepperMotorAction;

// The rotor turns 60 degrees in the initialisation's run without encoder.
constexpr int32_t INIT_RUN_DEGREES = 60;
// The check of the initialisation's move to drive angle 0.
constexpr int32_t INIT_MOVE_CHECK = 1000;

// The initialisation's states after its first.
enum InitState : int32_t
{
    // The values must stay consecutive: a sub-action started in one state returns in the next
    // higher one, so the run started in 10 is followed by 11 and the check started there by 12.
    INIT_RUN = 10,
    INIT_MOVE_CHECK_STATE = 11,
    INIT_RESULT = 12,
};

// A logical move's states after its first.
enum MoveState : int32_t
{
    // The states come in pairs, an even one that starts a sub-job and the odd or following one
    // that receives its reply. A new state put between the two would receive the reply instead.
    LEAVE_GROUP = 10,
    LEFT_GROUP = 11,
    ENTER_GROUP = 12,
    ENTERED_GROUP = 13,
    TO_TARGET = 14,
    AT_TARGET = 15,
    // Set by changePosition before it starts its sequence, so that the reply arrives in
    // POSITION_CHANGED.
    CHANGE_POSITION = 30,
    POSITION_CHANGED = 31,
};

// The token of a query decides which field of the action answerQuery copies into the reply.
enum QueryToken : int32_t
{
    CHANGE_Q = 19507,
    TYPE_Q = 19566,
    ANGLE_Q = 19567,
    POS_Q = 19572,
    POSGROUP_Q = 19575,
};

const char* flagText(bool flag) { return flag ? "true" : "false"; }
}  // namespace

// Entered anew for each step of a job: the state word tells where the job stands, and 0 marks its
// start. The step functions either start a sub-action and return, or end the job through
// finishJob.
void InjectionValve::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<InjectionValveAction>(getCurrentAction(channel));
    if (action == nullptr)
    {
        PANIC("Unknown action");
        return;
    }
    if (getState(channel) == 0)
        TRACE_STREAM(jobTrace, 1, "Start " << action->describe());
    switch (action->job)
    {
    case A::INIT:
        initStep(channel);
        return;
    case A::MOVE_TO_LOGPOS:
    case A::MOVE_TO_LOGPOS_FORCED:
        logicalMoveStep(*action, channel);
        return;
    case A::MOVE_TO_POSIDX:
        indexMoveStep(*action, channel, true);
        return;
    case A::MOVE_TO_ANGLE:
        indexMoveStep(*action, channel, false);
        return;
    case A::DEPRESS_WAIT:
        depressWaitStep(channel);
        return;
    case A::SET_POSGROUP:
        setPositionGroup(*action, channel);
        return;
    case A::SET_CHANGE_MODE:
        changeModeStep(*action, channel);
        return;
    case A::SET_PODTYPE:
    {
        // A selection that could not be stored refuses the command and leaves the valve as it was; a part
        // number that is not defined is reported as the valve's error.
        const int32_t result = setPodType(*action);
        // The sender is answered here because finishJob would pass on the job's own result. A
        // failed store reaches the sender as REPLY_WRITE_FAILED while the job ends with 0; an
        // undefined part number is the reverse, 0 for the sender and RE_INIT_ERROR for the job.
        answerQuery(*action, result == REPLY_WRITE_FAILED ? result : 0);
        finishJob(result == RE_INIT_ERROR ? result : 0, channel, RE_INIT_ERROR);
        return;
    }
    default:
        answerQueryJob(*action);
        finishJob(0, channel);
        return;
    }
}

// Puts the asked value into the action itself; finishJob then lets answerQuery copy it into the
// reply. No drive movement or initialisation is needed for this.
void InjectionValve::answerQueryJob(InjectionValveAction& action)
{
    switch (action.job)
    {
    case A::QUERY_POS:
        action.logPos = logicalPosition;
        break;
    case A::QUERY_POSIDX:
        action.parI = positionIndex;
        break;
    case A::QUERY_POSGROUP:
        // Reports the selected group, which can differ from the one the valve is in: SET_POSGROUP
        // changes the selection without moving anything.
        action.positionGroup = setGroup.type;
        break;
    case A::QUERY_CHANGE_MODE:
        action.parI = changeMode ? 1 : 0;
        break;
    case A::QUERY_PODTYPE:
        action.nameKey = pod() != nullptr ? podContainer->GetObjectIdentity().GetNameKey() : "";
        break;
    default:
        action.parF = targetPodAngle;
        break;
    }
}

// Runs the rotor for a set time without encoder, then makes a checked move to drive angle 0 and,
// if that succeeds, a forced move to BYPASS. The job's final reply is that of the last move, so it
// can fail although the drive counts as initialized, for instance when no pod is defined.
void InjectionValve::initStep(uint32_t channel)
{
    const InjectionValveDriveParams& params = driveParams.activeDriveParams;
    const int32_t initCurrent = conv::driveCurrent(params.currentinit);
    const int32_t initSpeed = conv::driveSpeed(params.speedinit);
    switch (getState(channel))
    {
    case 0:
    {
        TRACE_STREAM(jobTrace, 2, "currentInit=" << initCurrent << ", speedInit_EncCntsPerSec=" << initSpeed);
        auto* run = new OpSeqActionSerial();
        // The encoder is set to 0 until one initialisation has succeeded. After that encoderKnown
        // stays true, even if a later initialisation fails, and the counts are kept.
        if (!encoderKnown)
        {
            TRACE_STREAM(jobTrace, 1, "init: reset encoder");
            run->addOpSeqAction(new M(driveId, M::ENC_DIAG_OFF));
            run->addOpSeqAction(new M(driveId, M::RESET_ENC_INDEX_SEEN));
            run->addOpSeqAction(new M(driveId, M::SET_ENCODER, 0));
        }
        else
            TRACE_STREAM(jobTrace, 1, "init: have encoder");
        // The test run has no target, so its length is set by the time between TEST_FWD and
        // TEST_STOP. At 325 degrees per second, 60 degrees take about 184 ms.
        const int32_t waitMs = conv::initWaitMs(initSpeed);
        TRACE_STREAM(jobTrace, 1, "init: move w/o encoder by " << INIT_RUN_DEGREES << "deg for " << waitMs << "ms)...");
        run->addOpSeqAction(new M(driveId, M::TEST_FWD, 0, initSpeed, initCurrent));
        run->addOpSeqAction(new OpSeqActionWait(static_cast<uint32_t>(waitMs)));
        run->addOpSeqAction(new M(driveId, M::TEST_STOP));
        // Must be set before the sub-action starts, so that its return leads to
        // INIT_MOVE_CHECK_STATE. The check move needs no such call, as its state is already the
        // one before INIT_RESULT.
        setState(INIT_RUN, channel);
        executeSubAction(run, channel);
        return;
    }
    case INIT_MOVE_CHECK_STATE:
    {
        // The run's outcome is not looked at: the move to drive angle 0 checks the drive.
        const int32_t counts = conv::driveAngleToCounts(0.0);
        TRACE_STREAM(jobTrace, 1, "init: movecheck with encoder to " << 0 << "deg...");
        auto* check = new M(driveId, M::MOVE_ABSOLUTE, counts, initSpeed, initCurrent, -1, -1, false, false, nullptr,
                            initSpeed, params.speedsteptimediv, OLStepperMotorDrive::DIR_AUTO);
        check->moveCheck = OLStepperMoveCheck(INIT_MOVE_CHECK);
        executeSubAction(check, channel);
        return;
    }
    case INIT_RESULT:
    {
        const int32_t result = getReturnedAction(channel)->getReply();
        // A failed repeat of the initialisation clears the flag too, and later moves are then
        // refused with RE_INIT_MISSING.
        initialized = result == 0;
        encoderKnown = encoderKnown || initialized;
        driveCounts = motor->getDrive().readEncoder();
        driveAngle = conv::countsToDriveAngle(driveCounts);
        // The old angle has to be saved before podAngle is replaced by the one read back from the
        // encoder.
        previousPodAngle = podAngle;
        podAngle = driveToPodAngle(driveAngle);
        // Forgets the position held before the run; -1 matches no valid index, so the next move is
        // not skipped as already done.
        positionIndex = -1;
        logicalPosition = -1;
        TRACE_STREAM(jobTrace, 1, "current pod angle=" << podAngle);
        TRACE_STREAM(jobTrace, 1, "initialized: " << flagText(initialized));
        if (!initialized)
        {
            finishJob(result, channel);
            return;
        }
        // Needs initialized to be set already, since the sub-job checks it. GROUP_CURRENT falls
        // back to the preparative and then the analytical group if none is current yet; being
        // forced, the move makes no detour through BLOCK or DEPRESS.
        executeSubAction(new A(A::MOVE_TO_LOGPOS_FORCED, P::BYPASS, ODFObject_InjectionValvePod::GROUP_CURRENT),
                         channel);
        return;
    }
    default:
        finishJob(getReturnedAction(channel)->getReply(), channel);
        return;
    }
}

// On success setGroup holds the chosen group and currentGroup is unchanged. Without a pod, or with
// no matching group in it, the result is false and setGroup keeps its value.
bool InjectionValve::selectGroup(int32_t code)
{
    return pod() != nullptr && P::selectGroup(*pod(), code, currentGroup, setGroup);
}

// Brings the valve to a logical position of a group. Within the current group changePosition does
// the work. An unforced change of group goes through sub-jobs of this same kind: BLOCK in the old
// group, MAINPASS in the new one, then the target. From preparative to analytical BYPASS that
// makes three moves, the last two in the analytical group. A forced change goes straight to the
// target.
void InjectionValve::logicalMoveStep(InjectionValveAction& action, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
    {
        action.forced = action.job == A::MOVE_TO_LOGPOS_FORCED;
        TRACE_STREAM(jobTrace, 2,
                     "target position group:  " << ODFObject_InjectionValvePod::podGroupName(action.positionGroup));
        TRACE_STREAM(jobTrace, 2, "target logical position:" << P::logicalPositionName(action.logPos));
        TRACE_STREAM(jobTrace, 2,
                     "current position group:  " << ODFObject_InjectionValvePod::podGroupName(currentGroup.type));
        TRACE_STREAM(jobTrace, 2, "current logical position:" << P::logicalPositionName(logicalPosition));
        if (!initialized)
            return finishJob(RE_INIT_MISSING, channel, RE_INIT_MISSING);
        // Moves are refused while the pod is being changed, forced ones included, so
        // changeModeStep has to clear the flag before it starts its own move.
        if (changeMode)
            return finishJob(RE_CHANGE_MODE, channel, EVENT_POD_CHANGE_MODE);
        if (pod() == nullptr)
            return finishJob(RE_UNDEFINED, channel, RE_UNDEFINED);
        if (!selectGroup(action.positionGroup))
            return finishJob(RE_POS_NOT_YET_ALLOWED, channel, RE_POS_NOT_YET_ALLOWED);
        // The job keeps the group chosen here; the block move on the way selects the old group for itself.
        action.targetGroup = setGroup;
        switch (P::groupChange(currentGroup, setGroup, action.forced))
        {
        case P::GroupChange::NONE:
            TRACE_STREAM(jobTrace, 1, "change position...");
            return changePosition(action, channel);
        case P::GroupChange::FORCED:
            TRACE_STREAM(jobTrace, 1, "change group forced...");
            // Has to be done before the sub-job starts: it then finds its group to be the current
            // one and goes to changePosition. Otherwise it would take this branch again and start
            // yet another sub-job.
            currentGroup = setGroup;
            setState(TO_TARGET, channel);
            return logicalMoveStep(action, channel);
        case P::GroupChange::SAFELY:
            TRACE_STREAM(jobTrace, 1, "change group safely...");
            setState(LEAVE_GROUP, channel);
            return logicalMoveStep(action, channel);
        }
        return;
    }
    case LEAVE_GROUP:
        // Type 0 stands for no current group, as after a change of pod type, so there is no BLOCK
        // position to go to first.
        if (currentGroup.type != 0)
            return executeSubAction(new A(A::MOVE_TO_LOGPOS, P::BLOCK, currentGroup.type), channel);
        setState(ENTER_GROUP, channel);
        return logicalMoveStep(action, channel);
    case LEFT_GROUP:
        if (const int32_t result = getReturnedAction(channel)->getReply(); result != 0)
            return finishJob(result, channel);
        setState(ENTER_GROUP, channel);
        return logicalMoveStep(action, channel);
    case ENTER_GROUP:
        // The new group must allow at least flowLimitReference; a flowmax of 10000 is refused at a
        // reference of 20000 and accepted at 10000. The negated comparison refuses NaN as well. By
        // now the old group, if there was one, has been left, so after a refusal the valve stays
        // in its BLOCK position.
        if (!(action.targetGroup.flowmax >= flowLimitReference))
            return finishJob(RE_POS_NOT_YET_ALLOWED, channel, RE_POS_NOT_YET_ALLOWED);
        // Restores the selection that the BLOCK move replaced with the old group. Both groups must
        // be set before the next sub-job, so that it sees no further change of group.
        setGroup = action.targetGroup;
        currentGroup = action.targetGroup;
        TRACE_STREAM(jobTrace, 1,
                     "current"
                         << " position group=" << ODFObject_InjectionValvePod::podGroupName(currentGroup.type));
        return executeSubAction(new A(A::MOVE_TO_LOGPOS, P::MAINPASS, currentGroup.type), channel);
    case ENTERED_GROUP:
        if (const int32_t result = getReturnedAction(channel)->getReply(); result != 0)
            return finishJob(result, channel);
        // The sub-job has just reached MAINPASS, so a job that asked for MAINPASS is finished
        // without another move.
        if (logicalPosition == action.logPos)
            return finishJob(0, channel);
        setState(TO_TARGET, channel);
        return logicalMoveStep(action, channel);
    case TO_TARGET:
        return executeSubAction(
            new A(action.forced ? A::MOVE_TO_LOGPOS_FORCED : A::MOVE_TO_LOGPOS, action.logPos, currentGroup.type),
            channel);
    case AT_TARGET:
        return finishJob(getReturnedAction(channel)->getReply(), channel);
    case POSITION_CHANGED:
    {
        const int32_t result = getReturnedAction(channel)->getReply();
        // The index moves below this job leave logicalPosition at UNKNOWN, so it is set here,
        // after they have returned. changePosition has already replaced REDO_LAST in logPos by the
        // real position.
        logicalPosition = result == 0 ? action.logPos : P::UNKNOWN;
        TRACE_STREAM(jobTrace, 1, "current logical position=" << P::logicalPositionName(logicalPosition));
        return finishJob(result, channel);
    }
    default:
        return finishJob(getReturnedAction(channel)->getReply(), channel);
    }
}

// Plans the move with positionChange and runs the planned steps as one serial sub-action. It
// expects currentGroup to be the group of the target. The reply comes back to logicalMoveStep in
// POSITION_CHANGED.
void InjectionValve::changePosition(InjectionValveAction& action, uint32_t channel)
{
    setState(CHANGE_POSITION, channel);
    // The current position again: driven whatever index the valve is at.
    if (action.logPos == P::REDO_LAST)
        positionIndex = -1;
    const P::PositionChange change =
        P::positionChange(currentGroup, logicalPosition, positionIndex, action.logPos, action.forced);
    // Written back because POSITION_CHANGED stores logPos as the new position and a position query
    // is answered from it.
    action.logPos = change.target;
    action.forced = change.forced;
    // A negative index means the group does not define this position, or that REDO_LAST was asked
    // while the position was unknown.
    if (change.index < 0)
        return finishJob(REPLY_BAD_PARAMETER, channel, RE_POS_NOT_YET_ALLOWED);
    if (change.steps.empty())
    {
        TRACE_STREAM(jobTrace, 1, "same position");
        return finishJob(0, channel);
    }
    TRACE_STREAM(jobTrace, 1,
                 "change position: " << P::logicalPositionName(logicalPosition) << " -> "
                                     << P::logicalPositionName(change.target) << "...");
    if (change.steps.size() > 1)
        TRACE_STREAM(jobTrace, 1, "depressurize...");
    auto* sequence = new OpSeqActionSerial();
    for (const P::PositionStep& step : change.steps)
    {
        auto* job = step.depressWait ? new A(A::DEPRESS_WAIT, 0) : new A(A::MOVE_TO_POSIDX, step.positionIndex);
        // indexMoveStep uses this text for the diagnostic line and makes up its own if it is
        // empty.
        job->description = step.description;
        job->setDoneEvent(step.doneEvent);
        sequence->addOpSeqAction(job);
    }
    executeSubAction(sequence, channel);
}

// Drives to a position index of the pod or to a free pod angle. The first call checks, converts
// pod angle to drive angle to counts and starts the drive; the second takes over the drive's
// report and updates the known position.
void InjectionValve::indexMoveStep(InjectionValveAction& action, uint32_t channel, bool byIndex)
{
    if (getState(channel) == 0)
    {
        if (byIndex)
            TRACE_STREAM(jobTrace, 1, "target position index: " << action.parI);
        else
            TRACE_STREAM(jobTrace, 1, "target pod angle: " << action.parF);
        if (!initialized)
            return finishJob(RE_INIT_MISSING, channel, RE_INIT_MISSING);
        if (pod() == nullptr)
            return finishJob(RE_UNDEFINED, channel, RE_UNDEFINED);
        if (byIndex)
        {
            double angle = 0.0;
            // Fails for an index the pod has no angle for; the targets are then left as they were.
            if (!pod()->angle(action.parI, angle))
                return finishJob(RE_POS_NOT_YET_ALLOWED, channel, RE_POS_NOT_YET_ALLOWED);
            // Kept apart from positionIndex, which takes this value once the drive has reported
            // success.
            targetPositionIndex = action.parI;
            targetPodAngle = angle;
            TRACE_STREAM(jobTrace, 2, "posIdx=" << action.parI << "-> podAngle=" << targetPodAngle);
        }
        else
            targetPodAngle = action.parF;
        targetDriveAngle = podToDriveAngle(targetPodAngle);
        targetDriveCounts = conv::driveAngleToCounts(targetDriveAngle);
        TRACE_STREAM(jobTrace, 2, "podAngle=" << targetPodAngle << "deg -> driveAngle=" << targetDriveAngle);
        return executeSubAction(buildDriveMove(targetDriveCounts), channel);
    }
    auto* drive = signalCast<OLStepperMotorAction>(getReturnedAction(channel));
    const int32_t result = getReturnedAction(channel)->getReply();
    if (drive != nullptr)
        takeDriveReport(*drive);
    // After a failure or a move to a free angle the index is unknown, and -1 keeps the next index
    // move from being skipped.
    positionIndex = byIndex && result == 0 ? targetPositionIndex : -1;
    logicalPosition = P::UNKNOWN;
    if (!byIndex)
        action.description = "move to angle";
    else if (action.description.empty())
        action.description = "move to posIdx #" + std::to_string(action.parI);
    writeMoveDiag(action.description);
    finishJob(result, channel);
}

// Turns the encoder count at the end of the move into drive and pod angles and fills the move
// record. previousPodAngle must be saved before podAngle is overwritten, because the record
// derives the speed from their difference.
void InjectionValve::takeDriveReport(const OLStepperMotorAction& drive)
{
    driveCounts = drive.encoder;
    driveAngle = conv::countsToDriveAngle(driveCounts);
    previousPodAngle = podAngle;
    podAngle = driveToPodAngle(driveAngle);
    lastMove.fill(previousPodAngle, targetPodAngle, podAngle, drive);
}

void InjectionValve::writeMoveDiag(const std::string& text)
{
    // A reference to the record's own buffer, which the next write replaces.
    const std::string& line = lastMove.write(text);
    TRACE_STREAM(diagTrace, 1, "InjectionValve diagnostics: " << line);
    if (moves != nullptr)
        moves->enterString(line);
}

// Converts the pod's degrees per second and its current into the drive's units: a current of 10000
// becomes 50. speedsteptimediv is passed on as it is.
OLStepperMotorAction* InjectionValve::buildDriveMove(int32_t targetCounts) const
{
    const InjectionValveDriveParams& params = driveParams.activeDriveParams;
    const int32_t speedFull = conv::driveSpeed(params.speedfull);
    const int32_t current = conv::driveCurrent(params.current);
    const int32_t speedStart = conv::driveSpeed(params.speedstart);
    const int32_t speedStep = conv::driveSpeed(params.speedstep);
    TRACE_STREAM(jobTrace, 2,
                 "driveCounts=" << targetCounts << ", driveCurrent=" << current << ", speedFull=" << speedFull
                                << ", speedStart=" << speedStart << ", speedStep=" << speedStep
                                << ", speedStepTimeDiv=" << params.speedsteptimediv);
    return new M(driveId, M::MOVE_ABSOLUTE, targetCounts, speedFull, current, -1, speedStep, false, false, nullptr,
                 speedStart, params.speedsteptimediv, OLStepperMotorDrive::DIR_AUTO);
}

// The time is the product of the current group's time constant, pressure and volume: 5.0 at 200
// bar and 0.1 ml gives 100 ms. Pressure and volume are cleaned here so that the trace shows the
// values used in the calculation.
void InjectionValve::updateDepressurizeTime()
{
    const double volume = conv::depressurizeValue(depressVolume);
    const double pressure = conv::depressurizeValue(depressPressure);
    depressTime = conv::depressurizeTimeMs(currentGroup.depresstimeconst, pressure, volume);
    TRACE_STREAM(jobTrace, 1,
                 "updateDepressurizeTime: vol=" << volume << "ml, press=" << pressure << "bar, time=" << depressTime
                                                << "ms");
}

void InjectionValve::depressWaitStep(uint32_t channel)
{
    if (getState(channel) == 0)
    {
        // Worked out when the wait begins, so that it uses the pressure and volume known at that
        // moment.
        updateDepressurizeTime();
        TRACE_STREAM(jobTrace, 1, "depressurizing time: " << depressTime << "ms");
        // A group with a time constant of 0, or a pressure or volume of 0, needs no wait.
        if (depressTime == 0)
            return finishJob(0, channel);
        TRACE_STREAM(jobTrace, 1, "waiting...");
        return executeSubAction(new OpSeqActionWait(static_cast<uint32_t>(depressTime)), channel);
    }
    TRACE_STREAM(jobTrace, 1, "depressurizing done.");
    finishJob(getReturnedAction(channel)->getReply(), channel);
}

// Changes the selection and moves nothing. A later logical move with GROUP_SET goes to this group
// and makes the change of group on its way.
void InjectionValve::setPositionGroup(InjectionValveAction& action, uint32_t channel)
{
    TRACE_STREAM(jobTrace, 1,
                 "change group: " << ODFObject_InjectionValvePod::podGroupName(setGroup.type) << " -> "
                                  << ODFObject_InjectionValvePod::podGroupName(action.positionGroup));
    if (pod() == nullptr)
        return finishJob(RE_UNDEFINED, channel, RE_UNDEFINED);
    if (!selectGroup(action.positionGroup))
        return finishJob(RE_POS_NOT_YET_ALLOWED, channel, RE_POS_NOT_YET_ALLOWED);
    TRACE_STREAM(jobTrace, 1,
                 "set"
                     << " position group=" << ODFObject_InjectionValvePod::podGroupName(setGroup.type));
    finishJob(0, channel);
}

// Switching the mode on just sets the flag, which blocks logical moves. Switching it off drives to
// BYPASS of the default group, and the job's reply is that of this move.
void InjectionValve::changeModeStep(InjectionValveAction& action, uint32_t channel)
{
    if (getState(channel) != 0)
        return finishJob(getReturnedAction(channel)->getReply(), channel);
    const bool flag = action.parI != 0;
    TRACE_STREAM(jobTrace, 1, "change mode: " << flagText(flag));
    // Asking for the mode that is already set is refused, so a second switching off does not move
    // the valve.
    if (flag == changeMode)
        return finishJob(RE_CHANGE_MODE, channel, EVENT_POD_CHANGE_MODE);
    // Must come before the move below, which is refused while the flag is set. If that move fails,
    // the mode is off all the same.
    changeMode = flag;
    if (flag)
        return finishJob(0, channel);
    executeSubAction(new A(A::MOVE_TO_LOGPOS_FORCED, P::BYPASS, ODFObject_InjectionValvePod::GROUP_DEFAULT), channel);
}

// An empty part number clears the stored pod. If the store fails, the function returns before any
// state of the valve is changed.
int32_t InjectionValve::setPodType(InjectionValveAction& action)
{
    TRACE_STREAM(jobTrace, 1, "target pod: '" << action.nameKey << "'");
    // A part number that is not known keeps the fitted pod.
    const bool stored = action.nameKey.empty() ? podContainer->ClearObject()
                                               : podContainer->GetNewObject("", action.nameKey, true) !=
                                                     ODF_LocalObjectContainer::RESULT_NOT_STORED;
    if (!stored)
        return REPLY_WRITE_FAILED;
    // Takes the drive parameters of the pod now in the container, or the defaults if there is
    // none.
    driveParams.applyDriveParams(pod());
    // Indices and groups refer to the previous pod's definition, so they are dropped. With the
    // current group empty, the next logical move has to choose one from the pod again.
    targetPositionIndex = -1;
    positionIndex = -1;
    setGroup = PodPositionGroup();
    currentGroup = PodPositionGroup();
    logicalPosition = P::UNKNOWN;
    TRACE_STREAM(jobTrace, 1,
                 "current pod='" << (pod() != nullptr ? podContainer->GetObjectIdentity().GetNameKey() : "") << "'");
    return podContainer->GetLastLoadResult() != 0 && !action.nameKey.empty() ? RE_INIT_ERROR : 0;
}

// Inverse of driveToPodAngle, and the two must be changed together. With an index angle of 0 and
// an adjustment of 2, pod angle 30 becomes drive angle 32 and back.
double InjectionValve::podToDriveAngle(double angle) const
{
    const double indexAngle = pod() != nullptr ? pod()->indexangle : 0.0;
    return angle - indexAngle + adjustAngle;
}

double InjectionValve::driveToPodAngle(double angle) const
{
    // Without a pod the index angle is taken as 0.
    const double indexAngle = pod() != nullptr ? pod()->indexangle : 0.0;
    return indexAngle + angle - adjustAngle;
}

// Common end of the jobs: reads the encoder for the trace, sets the error event if the result is
// not 0 and one was given, answers a waiting query and then ends the action. Callers must return
// straight afterwards.
void InjectionValve::finishJob(int32_t result, uint32_t channel, int32_t errorEvent)
{
    auto* action = signalCast<InjectionValveAction>(getCurrentAction(channel));
    driveCounts = motor->getDrive().readEncoder();
    TRACE_STREAM(jobTrace, 1, "Finished " << (action != nullptr ? action->describe() : "") << ", Reply=" << result);
    TRACE_STREAM(jobTrace, 2,
                 "InjectionValve:"
                     << " isDriveInitialized=" << flagText(initialized) << ", pod='"
                     << (pod() != nullptr ? podContainer->GetObjectIdentity().GetNameKey() : "")
                     << "', group=" << ODFObject_InjectionValvePod::podGroupName(currentGroup.type)
                     << ", logPos=" << P::logicalPositionName(logicalPosition) << ", podAngle=" << podAngle
                     << ", driveAngle=" << driveAngle << ", driveCounts=" << driveCounts);
    if (action != nullptr)
    {
        if (result != 0 && errorEvent != 0)
            action->setErrorEvent(errorEvent);
        answerQuery(*action, result);
    }
    finishAction(result, channel);
}

// Sends the reply for a job that came with a query; other jobs have nothing to answer. A token not
// listed here still gets the reply code and acknowledgement, without a value.
void InjectionValve::answerQuery(InjectionValveAction& action, int32_t result)
{
    TotabSignal* query = action.takeQuery();
    if (query == nullptr)
        return;
    switch (query->getToken())
    {
    case CHANGE_Q:
        query->setInt(action.parI, 0, 0);
        break;
    case TYPE_Q:
        query->setStr(action.nameKey.c_str(), 0, 0);
        break;
    case ANGLE_Q:
        query->setFloat(static_cast<float>(action.parF), 0, 0);
        break;
    case POS_Q:
        query->setInt(action.logPos, 0, 0);
        break;
    case POSGROUP_Q:
        query->setInt(action.positionGroup, 0, 0);
        break;
    default:
        break;
    }
    query->setReplyCode(result);
    query->setAck(result == 0 ? 1 : 0);
    query->ReturnToSender();
}
