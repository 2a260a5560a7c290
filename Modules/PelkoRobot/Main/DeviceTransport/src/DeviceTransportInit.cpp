// The initialisation of the transport: referencing both axes against their mechanical blocks, the
// range checks, the basic home, and the clean-up that switches the axes off after a failure.
#include "DeviceTransport.h"

#include "ActionDeviceTransport.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorDrive.h"
#include "ContourBasedPathComputation.h"
#include "DeviceTransportTrace.h"
#include "EventController.h"
#include "OpSeqActionSerial.h"
#include "PathCalculator_Base.h"
#include "RobotMotorRegistry.h"
#include "ThetaMotor.h"
#include "Trace.h"
#include "TransportInitState.h"

#include <sstream>

namespace
{
// The general error event of a failed initialisation. The two codes below are set on the action
// before the clean-up, and finishWithStoredReply then keeps them in place of this one.
constexpr int32_t PELKO_ROBOT_INIT_ERROR = 29613;
constexpr int32_t PELKO_AXIS_INIT_INDEX_FAILED = 29636;
constexpr int32_t PELKO_AXIS_UNEXPECTED_BLOCKED = 29637;
// The first probe of the rear Y block runs this far back.
constexpr double Y_REAR_BLOCK_SEARCH_UM = -342510.0;
// The coordinate assigned to the rear block. Once state 7 of the referencing has run, y = 0 lies
// 2000 um in front of that block.
constexpr double Y_REAR_BLOCK_POSITION_UM = -2000.0;
constexpr double Y_TEST_POSITION_UM = 5000.0;

// With expectBlocking true, the move is meant to run into a mechanical block; with false, it is
// meant to run freely.
TransientMonitorConfig BlockMonitor(bool expectBlocking)
{
    TransientMonitorConfig config = BLDCMotorAction::unsetTransientMonitorConfig();
    config.ExpectBlocking = expectBlocking;
    return config;
}

BLDCMotorAction* NewAxisAction(int32_t axis, int32_t job, int32_t value)
{
    return new BLDCMotorAction(axis, job, value, -1, -1, -1, BlockMonitor(false));
}

// "Oo. <n>: <text>..."
void TraceStep(int32_t step, const std::string& text)
{
    TRACE_STREAM(deviceTransportTrace, 1, "Oo. " << step << ": " << text << "...");
}

// The reply the clean-up keeps when a sub-action failed: aborted stays aborted, anything else is a
// failed dependant.
int32_t FailureReply(OpSeqAction* failed)
{
    // A null action, meaning that no failed one was returned, is treated like an abort.
    if (failed == nullptr || failed->getReply() == OpSeqAction::RE_ABORTED)
        return OpSeqAction::RE_ABORTED;
    return OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
}
}  // namespace

// Builds the move but does not start it. Speed is in um/sec. Null means that the axis has no
// motor, and jobInitReference turns that into a failed referencing.
BLDCMotorAction* DeviceTransport::createYAxisMove(double y, double speed, int32_t current, bool absolute,
                                                  const TransientMonitorConfig& monitor)
{
    BLDCMotorOpSeqDev* motor = axisDevice(Y_AXIS);
    if (motor == nullptr)
        return nullptr;
    // A relative move needs a distance, so the count value of position 0 is subtracted. If 0 um
    // maps to 100 counts and 5000 um to 600, an absolute move gets 600 and a relative one 500.
    const int32_t counts = motor->positionToCounts(y) - (absolute ? 0 : motor->positionToCounts(0.0));
    const auto speedCounts = static_cast<int32_t>(motor->speedToCounts(speed));
    // Any negative current becomes -1, while 0 is passed on. In moveYAxis and moveThetaAxis 0
    // becomes -1 as well.
    const int32_t driveCurrent = current < 0 ? -1 : current;
    TRACE_STREAM(deviceTransportTrace, 1,
                 getName() << "::createYAxisMove: y-pos=" << y << "um =" << counts << "cnts\n speed=" << speed
                           << "um/sec =" << speedCounts << "cnts/ms, current=" << driveCurrent << ", "
                           << (absolute ? "ABS" : "REL") << "\n Trans. mon. conf=" << monitor.text());
    return axisMove(Y_AXIS, counts, speedCounts, driveCurrent, absolute, monitor);
}

// The theta counterpart of createYAxisMove, with degrees and deg/sec, the same removal of the zero
// offset for relative moves and the same null result without a motor.
BLDCMotorAction* DeviceTransport::createThetaAxisMove(double theta, double speed, int32_t current, bool absolute,
                                                      const TransientMonitorConfig& monitor)
{
    BLDCMotorOpSeqDev* motor = axisDevice(THETA_AXIS);
    if (motor == nullptr)
        return nullptr;
    const int32_t counts = motor->positionToCounts(theta) - (absolute ? 0 : motor->positionToCounts(0.0));
    const auto speedCounts = static_cast<int32_t>(motor->speedToCounts(speed));
    const int32_t driveCurrent = current < 0 ? -1 : current;
    TRACE_STREAM(deviceTransportTrace, 1,
                 getName() << "::createThetaAxisMove: theta=" << theta << "deg =" << counts << "cnts speed=" << speed
                           << "deg/sec =" << speedCounts << "cnts/ms current=" << driveCurrent << ", "
                           << (absolute ? "ABS" : "REL") << " Trans. mon. conf=" << monitor.text());
    return axisMove(THETA_AXIS, counts, speedCounts, driveCurrent, absolute, monitor);
}

BLDCMotorAction* DeviceTransport::moveYAxis(double y, double speed, int32_t current, bool absolute)
{
    TRACE_STREAM(deviceTransportTrace, 1,
                 getName() << ": move y axis to " << y << " um with " << speed << "mm/sec and " << current
                           << " mA : " << (absolute ? "ABS" : "REL"));
    BLDCMotorOpSeqDev* motor = axisDevice(Y_AXIS);
    if (motor == nullptr)
        return nullptr;
    // Speed arrives in mm/sec here, while the motor converts from um/sec: 50 mm/sec becomes 50000.
    // createYAxisMove takes um/sec directly, so the two are not interchangeable.
    return axisMove(Y_AXIS, motor->positionToCounts(y), static_cast<int32_t>(motor->speedToCounts(speed * 1000.0)),
                    current < 1 ? -1 : current, absolute, BLDCMotorAction::unsetTransientMonitorConfig());
}

// Speed is in deg/sec and needs no scaling, unlike the y version. Returns null if the axis has no
// motor.
BLDCMotorAction* DeviceTransport::moveThetaAxis(double theta, double speed, int32_t current, bool absolute)
{
    TRACE_STREAM(deviceTransportTrace, 1,
                 getName() << ": move theta axis " << theta << "\u00B0 with " << speed << "\u00B0/sec and " << current
                           << "mA " << (absolute ? "ABS" : "REL"));
    BLDCMotorOpSeqDev* motor = axisDevice(THETA_AXIS);
    if (motor == nullptr)
        return nullptr;
    const int32_t counts = motor->positionToCounts(theta);
    const auto speedCounts = static_cast<int32_t>(motor->speedToCounts(speed));
    const int32_t driveCurrent = current < 1 ? -1 : current;
    TRACE_STREAM(deviceTransportTrace, 1,
                 getName() << ": pos '" << counts << "' speed '" << speedCounts << "' and current '" << driveCurrent
                           << "'");
    return axisMove(THETA_AXIS, counts, speedCounts, driveCurrent, absolute,
                    BLDCMotorAction::unsetTransientMonitorConfig());
}

// Takes values already converted to counts. The new action is returned as a raw pointer for the
// caller to start.
BLDCMotorAction* DeviceTransport::axisMove(int32_t axis, int32_t counts, int32_t speedCounts, int32_t current,
                                           bool absolute, const TransientMonitorConfig& monitor)
{
    return new BLDCMotorAction(axis, absolute ? BLDCMotorAction::MOVE_ABSOLUTE : BLDCMotorAction::MOVE_RELATIVE,
                               counts, speedCounts, current, -1, monitor);
}

// The shared end of a failed initialisation: state 900 switches the axes off through JOB_OFF, and
// state 901 ends the job with the stored reply. Entering at 901 skips the power-off. In any other
// state nothing happens.
void DeviceTransport::failureTail(uint32_t channel, int32_t errorEvent, ActionDeviceTransport& action)
{
    const int32_t state = getState(channel);
    if (state == 900)
        executeSubJob(JOB_OFF, action, channel);
    else if (state == 901)
        finishWithStoredReply(PELKO_ROBOT_NOT_INITIALIZED, errorEvent, action);
}

// A state machine that is entered again each time a sub-job returns. States 0, 10, 20 and 30 start
// a stage or skip it, and 1, 11, 21 and 31 judge its reply. For example, an axis system that is
// referenced but has no known range goes 0, 10, 11, 20 and does not search for its blocks again.
void DeviceTransport::jobInitialize(ActionDeviceTransport_Public& action, uint32_t channel, bool subActionFailed)
{
    auto start = [&](int32_t job, bool atomic) {
        auto* sub = new ActionDeviceTransport_Public(job);
        // The parent id marks the sub-job as internal, so finishAction sends no record to
        // subscribers for it.
        sub->JobID_Parent = action.JobID;
        if (atomic)
            sub->setAtomic();
        executeSubAction(sub, channel);
    };
    OpSeqAction* returned = getReturnedAction(channel);
    // Limited to states below 900, so that a failure during the clean-up does not start the
    // clean-up over again.
    if (subActionFailed && getState(channel) < 900)
    {
        OpSeqAction* failed = getFailedReturnedAction(channel);
        action.ReplyCodeBeforeCleanUp = FailureReply(failed);
        auto* failedJob = signalCast<ActionDeviceTransport_Public>(failed);
        // A failed referencing has switched the axes off already.
        setState(failedJob != nullptr && failedJob->job == JOB_INIT_REFERENCE ? 901 : 900, channel);
    }
    // A missing returned action is read as aborted, so a stage is not taken as passed without a
    // reply.
    const int32_t replied = returned != nullptr ? returned->getReply() : OpSeqAction::RE_ABORTED;
    switch (getState(channel))
    {
    case 0:
        EventController::sendTrigger(TRIGGER_INIT_START);
        // The full variant forgets all earlier results, so each stage below runs again. Plain
        // JOB_INITIALIZE keeps them and repeats only what is lacking.
        if (action.job == JOB_INITIALIZE_FULL)
            clearInitFlags(TransportInitState::FULL);
        if (isReferenced())
        {
            // No sub-job is started when a stage is skipped, so nothing would come back to trigger
            // the next state. The method therefore calls itself.
            setState(10, channel);
            jobInitialize(action, channel, false);
            return;
        }
        start(JOB_INIT_REFERENCE, true);
        return;
    case 1:
        setState(replied == 0 ? 10 : 900, channel);
        jobInitialize(action, channel, false);
        return;
    case 10:
        if (isRangeKnown())
        {
            setState(20, channel);
            jobInitialize(action, channel, false);
            return;
        }
        start(JOB_CHECK_RANGE_AXIS, true);
        return;
    case 11:
        setState(replied == 0 ? 20 : 900, channel);
        jobInitialize(action, channel, false);
        return;
    case 20:
        if (isFullyInitialized())
        {
            setState(30, channel);
            jobInitialize(action, channel, false);
            return;
        }
        start(JOB_CHECK_RANGE_BED, false);
        return;
    case 21:
        // The axis limits are opened again whatever the bed check replied, so the basic home or
        // the clean-up starts with open limits.
        openAxisLimits();
        setState(replied == 0 ? 30 : 900, channel);
        jobInitialize(action, channel, false);
        return;
    // The basic home has no skip test: it runs even when all flags were already set, because its
    // reply decides the operating state.
    case 30:
        start(JOB_BASICHOME, false);
        return;
    case 31:
        // Only a basic home with reply 0 makes the transport operating; a different reply also
        // revokes an earlier operating state.
        operating = replied == 0 ? 1 : 0;
        finishAction(replied, channel);
        return;
    default:
        failureTail(channel, PELKO_ROBOT_INIT_ERROR, action);
        return;
    }
}

// Finds the mechanical blocks and sets both encoders by them. States 0 to 9 each start one step,
// and the next entry judges it. The first y and theta searches are preliminary: y has to find its
// rear block and move clear before theta can turn, and both are then searched again before their
// references are set. State 10 records success.
void DeviceTransport::jobInitReference(ActionDeviceTransport_Public& action, uint32_t channel, bool subActionFailed)
{
    int32_t state = getState(channel);
    if (subActionFailed && state < 900)
    {
        OpSeqAction* failed = getFailedReturnedAction(channel);
        action.ReplyCodeBeforeCleanUp = FailureReply(failed);
        state = 900;
        if (auto* drive = signalCast<BLDCMotorAction>(failed))
        {
            // Only the INIT job counts as an index search; the same reply from another job is
            // handled as an ordinary failure.
            const bool indexFailed =
                drive->job == BLDCMotorAction::INIT && drive->getReply() == BLDCMotorAction::RE_INDEXSEARCH_FAILED;
            // A tag or index-search failure leaves the drive as it is: no power-off.
            if (drive->getReply() == BLDCMotorAction::RE_TAG_FAILED || indexFailed)
                state = 901;
            // The specific events are set here, ahead of failureTail, because the general one is
            // only filled in when no event is present.
            if (indexFailed)
                action.setErrorEvent(PELKO_AXIS_INIT_INDEX_FAILED);
            if (drive->getReply() == BLDCMotorDrive::RE_UNEXPECTED_BLOCKED)
                action.setErrorEvent(PELKO_AXIS_UNEXPECTED_BLOCKED);
            // Tells which motor failed, so that the error event can be related to an axis.
            action.setParam(drive->motorId);
        }
        setState(state, channel);
    }
    // On entry to states 2 to 10, the step before has to have replied 0, even if it was not
    // reported as failed. State 7, for instance, checks the theta reference set in state 6. A good
    // reply leaves ReplyCodeBeforeCleanUp at 0, so no old code is carried along.
    if (state >= 2 && state <= 10 && state < 900)
    {
        OpSeqAction* returned = getReturnedAction(channel);
        action.ReplyCodeBeforeCleanUp = returned != nullptr ? returned->getReply() : OpSeqAction::RE_ABORTED;
        if (action.ReplyCodeBeforeCleanUp != 0)
        {
            state = 900;
            setState(state, channel);
        }
    }
    if (state >= 900)
    {
        failureTail(channel, PELKO_ROBOT_INIT_ERROR, action);
        return;
    }

    BLDCMotorOpSeqDev* yMotor = axisDevice(Y_AXIS);
    ThetaMotor* thetaMotor = robotMotors.thetaMotor;
    // The cast drops the fraction, so a speed of 1234.7 is used as 1234. Without a motor the speed
    // is 0, and the move itself is then refused as null.
    const double ySpeed = yMotor != nullptr ? static_cast<int32_t>(yMotor->getSpeed()) : 0;
    const double thetaSpeed = thetaMotor != nullptr ? static_cast<int32_t>(thetaMotor->getSpeed()) : 0;
    const double refblocksetval = thetaMotor != nullptr ? thetaMotor->getCurrentDriveParams().refblocksetval : 0.0;
    const double scndblocksetval = thetaMotor != nullptr ? thetaMotor->getCurrentDriveParams().scndblocksetval : 0.0;
    // The reference block is the upper one when its angle is not below that of the second block.
    const bool upper = scndblocksetval <= refblocksetval;
    // The full span between the blocks plus 5 percent, so the move reaches the block from wherever
    // theta stands. With blocks at 100 and -100 degrees it is 200 * 1.05 = 210 degrees upward;
    // with the values swapped, it is -210.
    const double thetaBlockMove = (refblocksetval - scndblocksetval) * 1.05;
    OpSeqAction* step = nullptr;
    switch (state)
    {
    case 0:
    {
        TraceStep(0, "BLDC-Init y, theta");
        // Cleared before anything moves, so an attempt that breaks off leaves the transport marked
        // as not initialised.
        clearInitFlags(TransportInitState::FULL);
        EventController::sendTrigger(TRIGGER_INIT_START);
        switchReflectionSensor(false);
        // The coming searches run on encoders that have no reference yet, so position limits from
        // before could stop them short of the block.
        openAxisLimits();
        auto* init = new OpSeqActionSerial();
        init->addOpSeqAction(NewAxisAction(Y_AXIS, BLDCMotorAction::INIT, 0));
        init->addOpSeqAction(NewAxisAction(THETA_AXIS, BLDCMotorAction::INIT, 0));
        step = init;
        break;
    }
    case 1:
    case 4:
        // Both states make the same relative run backwards and expect to be blocked. The second is
        // needed because state 2 has moved y away from the block.
        TraceStep(state, state == 1 ? "find rear-block y preliminary" : "find rear-block y again");
        step = createYAxisMove(Y_REAR_BLOCK_SEARCH_UM, ySpeed, -1, false, BlockMonitor(true));
        break;
    case 2:
    {
        TraceStep(2, "make space for theta-move");
        const PathCalculator_Base& contour = pathComputation.closedSamplerAndFC;
        // The distance covers the spread of the contour's lower limits at theta 0 plus 5000 um.
        // With a highest limit of 3000 and a lowest of 1000, y moves forward 8000 - 1000 = 7000
        // um.
        const double space = (contour.maxLowerLimit(0.0) + 5000.0) - contour.minLowerLimit(0.0);
        step = createYAxisMove(space, ySpeed, -1, false, BlockMonitor(false));
        break;
    }
    case 3:
    // State 5 repeats the search of state 3 after y is back at its rear block, so theta stands at
    // its block when state 6 sets the reference.
    case 5:
        TraceStep(state, std::string("find ") + (upper ? "upper" : "lower") + " block of theta-axis " +
                             (state == 3 ? "preliminary" : "finally"));
        step = createThetaAxisMove(thetaBlockMove, thetaSpeed, -1, false, BlockMonitor(true));
        break;
    case 6:
    {
        TraceStep(6, std::string("set encoder reference for theta-axis at ") + (upper ? "upper" : "lower") + " block");
        // Theta now rests against the reference block, so its present encoder position is declared
        // to be refblocksetval.
        const int32_t counts = thetaMotor != nullptr ? thetaMotor->positionToCounts(refblocksetval) : 0;
        TRACE_STREAM(deviceTransportTrace, 1, " theta=" << refblocksetval << "deg =" << counts << "cnts");
        step = NewAxisAction(THETA_AXIS, BLDCMotorAction::SET_ACTPOS_TO_REF, counts);
        break;
    }
    case 7:
    {
        TraceStep(7, "set encoder reference for y-axis at rear block");
        // y has stayed at the rear block since state 4, as only theta was moved in between. Any y
        // move inserted before this state would spoil the reference.
        const int32_t counts = yMotor != nullptr ? yMotor->positionToCounts(Y_REAR_BLOCK_POSITION_UM) : 0;
        TRACE_STREAM(deviceTransportTrace, 1, " y-pos=" << Y_REAR_BLOCK_POSITION_UM << "um =" << counts << "cnts");
        step = NewAxisAction(Y_AXIS, BLDCMotorAction::SET_ACTPOS_TO_REF, counts);
        break;
    }
    case 8:
        TraceStep(8, "move test for y-axis");
        // The first absolute y move, possible only now that the reference is set. Blocking is not
        // expected, so an obstacle on the way makes the step fail.
        step = createYAxisMove(Y_TEST_POSITION_UM, ySpeed, -1, true, BlockMonitor(false));
        break;
    case 9:
        TraceStep(9, "move test for theta-axis");
        // Moves 2 percent of the span away from the reference block. With blocks at 100 and -100
        // degrees the target is 100 + (-200 * 0.02) = 96 degrees, just clear of the block.
        step = createThetaAxisMove(refblocksetval + (scndblocksetval - refblocksetval) * 0.02, thetaSpeed, -1, true,
                                   BlockMonitor(false));
        break;
    default:
        // Reached only after the theta test move has replied 0. Setting the flags earlier would
        // let a later jobInitialize skip a referencing that was not completed.
        setInitFlags(TransportInitState::REFERENCED_ALL);
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    }
    // Handled like a failed step: the reply is stored, and the clean-up starts at once, because no
    // sub-action is running that could bring control back here.
    if (step == nullptr)
    {
        // An axis without its motor cannot be referenced.
        action.ReplyCodeBeforeCleanUp = OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
        setState(900, channel);
        failureTail(channel, PELKO_ROBOT_INIT_ERROR, action);
        return;
    }
    executeSubAction(step, channel);
}
