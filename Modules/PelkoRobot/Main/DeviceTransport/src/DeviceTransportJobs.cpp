// The dispatch of the transport's jobs and the jobs that are no motion sequences of their own: the range
// checks, the reset, the switch-off, the reflection sensor, and the move jobs of the tools, which hand
// their destination on to the path move.
#include "DeviceTransport.h"

#include "ActionDeviceTransport.h"
#include "ActionDeviceZAxis.h"
#include "BLDCMotorAction.h"
#include "DeviceTransportTrace.h"
#include "DeviceZAxis.h"
#include "EventController.h"
#include "FPGADriver.h"
#include "Assertion.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordinateTranslation_Base.h"
#include "RobotMotorRegistry.h"
#include "Trace.h"
#include "TransportInitState.h"

namespace
{
// The reflection sensor's on bit.
constexpr uint32_t REFLECTION_SENSOR_ON = 0x01;

// jobZAxisVirtual uses the first for an aborted as well as a failed Z initialisation, the second
// for a completed one.
constexpr int32_t TRIGGER_Z_NOT_INITIALIZED = 551;
constexpr int32_t TRIGGER_Z_INIT_DONE = 553;

// A shutdown of one axis: value 0, no blocking expected, every other monitor field the drive's default.
BLDCMotorAction* NewShutdown(int32_t axis)
{
    return new BLDCMotorAction(axis, BLDCMotorAction::SHUTDOWN, 0, -1, -1, -1,
                               BLDCMotorAction::unsetTransientMonitorConfig());
}

// A move job of a tool that hands its destination, cookie, housing policies and grace to a path move.
ActionDeviceTransport_Public* NewPathMove(const ActionDeviceTransport& parent,
                                          const RobotCoordinateTranslation_Base& destination)
{
    // Speeds, accelerations and currents are not handed on, so the path move runs with the values
    // its own constructor gives it.
    auto* move = new ActionDeviceTransport_Public(JOB_MOVE_YT_WITH_PATH, destination);
    move->JobID_Parent = parent.JobID;
    move->MoveCookie = parent.MoveCookie;
    move->RestrictiveHousingPolicy = parent.RestrictiveHousingPolicy;
    move->PathControl_AllowOpenHousing = parent.PathControl_AllowOpenHousing;
    move->PositionGraceMode = parent.PositionGraceMode;
    move->PositionGrace = parent.PositionGrace;
    return move;
}
}  // namespace

// Runs one step of the current action and is entered again after each sub action. State 0 is the
// first step; in later states the job methods look at the returned sub action. Each step must
// either start a sub action or finish the job, otherwise the channel stays occupied.
void DeviceTransport::doAction(uint32_t channel, bool subActionFailed)
{
    // The cast gives null both when the channel has no action and when the action is of a foreign
    // type. The first is harmless and returns, the second panics.
    auto* action = signalCast<ActionDeviceTransport>(getCurrentAction(channel));
    if (action == nullptr)
    {
        if (getCurrentAction(channel) != nullptr)
            PANIC("unknown action");
        return;
    }
    if (getState(channel) == 0)
    {
        TRACE_STREAM(deviceTransportTrace, 1,
                     getName() << "::doAction: " << transportJobName(action->job) << ", "
                               << transportJobIdText(action->JobID) << ", " << action->MoveCookie.toString());
        // Recorded in state 0 only, because in later states the arm may already have moved.
        action->PPYTZ_Job_Start = currentYTZ();
    }
    if (auto* publicAction = signalCast<ActionDeviceTransport_Public>(action))
        actionPublic(*publicAction, channel, subActionFailed);
    else if (auto* privateAction = signalCast<ActionDeviceTransport_Private>(action))
        actionPrivate(*privateAction, channel);
    else if (auto* scan = signalCast<ActionDeviceTransport_ScanRefMark>(action))
        jobScanRefMark(*scan, channel);
    else if (auto* measure = signalCast<ActionDeviceTransport_ScanRefMark_Measure>(action))
        jobScanRefMarkMeasure(*measure, channel);
    else
        PANIC("unknown action");
}

void DeviceTransport::switchReflectionSensor(bool on)
{
    // Only the sensor's own bit is named in the two masks: switching on passes 0 and 0x01,
    // switching off 0x01 and 0. Without an FPGA driver the call does nothing.
    if (FPGADriver* fpga = FPGADriver::instance())
        fpga->ModifyRegister32(REFLECTION_SENSOR_REGISTER, on ? 0 : REFLECTION_SENSOR_ON, on ? REFLECTION_SENSOR_ON : 0);
}

// For jobs that need no destination, such as home, off and initialise: the sub job gets the
// parent's JobID but neither its cookie nor its housing and grace settings.
void DeviceTransport::executeSubJob(int32_t job, const ActionDeviceTransport& parent, uint32_t channel)
{
    auto* sub = new ActionDeviceTransport_Public(job);
    sub->JobID_Parent = parent.JobID;
    executeSubAction(sub, channel);
}

// Selects the job's method, or steps through the short jobs here. The state is read once at the
// top, before a sub action is started.
void DeviceTransport::actionPublic(ActionDeviceTransport_Public& action, uint32_t channel, bool subActionFailed)
{
    const int32_t state = getState(channel);
    switch (action.job)
    {
    case JOB_INITIALIZE:
    case JOB_INITIALIZE_FULL:
        jobInitialize(action, channel, subActionFailed);
        return;
    case JOB_INIT_REFERENCE:
        jobInitReference(action, channel, subActionFailed);
        return;
    case JOB_CHECK_RANGE_AXIS:
        setInitFlags(TransportInitState::Y_RANGE | TransportInitState::T_RANGE);
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    case JOB_CHECK_RANGE_BED:
        setInitFlags(TransportInitState::RANGE_BED);
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    case JOB_RESET:
        jobReset(action, channel);
        return;
    case JOB_OFF:
        // The axes are switched off one after the other, theta in state 0 and Y in state 1, and
        // the job ends in state 2 with the reply of the Y shutdown.
        if (state == 0)
            executeSubAction(NewShutdown(THETA_AXIS), channel);
        else if (state == 1)
            executeSubAction(NewShutdown(Y_AXIS), channel);
        else
        {
            // Cleared whatever the shutdowns replied. From then on jobToolMove refuses moves until
            // operating is set again, as a successful jobReset does.
            operating = 0;
            finishWithReturnedReply(getReturnedAction(channel), action);
        }
        return;
    case JOB_BASICHOME:
        if (state == 0)
        {
            if (!isFullyInitialized())
            {
                finishWithEvent(PELKO_ROBOT_NOT_INITIALIZED, PELKO_ROBOT_CMD_FAILED);
                return;
            }
            // Home goes straight to the path move and not through jobToolMove, so it does not ask
            // for operating. The assignments below replace what NewPathMove copied from the
            // action: home has its own fixed grace and always uses the restrictive, closed
            // housing, whatever the caller had set.
            ActionDeviceTransport_Public* move = NewPathMove(action, *basicHomeDestination);
            // On success the path move copies this cookie to TMC_current, which then shows that
            // the arm stands at home.
            move->MoveCookie = basicHomeCookie;
            move->PositionGraceMode = 2;
            move->PositionGrace = 20000.0;
            move->RestrictiveHousingPolicy = true;
            move->PathControl_AllowOpenHousing = false;
            executeSubAction(move, channel);
        }
        else
            finishWithReturnedReply(getReturnedAction(channel), action);
        return;
    case JOB_MOVE_SAMPLE_XY:
    case JOB_MOVE_FCVALVE_XY:
    case JOB_MOVE_YTVIRTUALTOOL:
        jobToolMove(action, channel);
        return;
    case JOB_MOVE_YT_WITH_PATH:
        jobMoveWithPath(action, channel);
        return;
    case JOB_ZAXIS_INIT_VIRTUAL:
    case JOB_ZAXIS_HOME_VIRTUAL:
        jobZAxisVirtual(action, channel);
        return;
    // An unknown job is finished with an error, so that whoever waits for it gets an answer.
    default:
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
}

// State 0 checks the device and the destination and starts one path move; the next state passes
// that move's reply on. The axis ranges and the housing are checked later, by the path move.
void DeviceTransport::jobToolMove(ActionDeviceTransport_Public& action, uint32_t channel)
{
    if (getState(channel) != 0)
    {
        finishWithReturnedReply(getReturnedAction(channel), action);
        return;
    }
    // Initialisation alone is not enough: after JOB_OFF operating is 0, and moves are refused even
    // if the initialisation flags are still set.
    if (!isFullyInitialized() || operating == 0)
    {
        finishWithEvent(PELKO_ROBOT_NOT_INITIALIZED, PELKO_ROBOT_CMD_FAILED);
        return;
    }
    // The sample and valve tools hand their destination on unchanged; the virtual tool needs the
    // conversion below.
    if (action.job != JOB_MOVE_YTVIRTUALTOOL)
    {
        executeSubAction(NewPathMove(action, *action.RCT_Destination), channel);
        return;
    }
    // The virtual tool reaches only what its own circle passes: the joint position is checked on its
    // own, then its Cartesian position with the job's calibration.
    RobotCoordTrans_YTVirtualTool joints(action.RCT_Destination->ytz(), RCP::zero());
    if (!joints.validity().allValid())
    {
        finishWithEvent(PELKO_ROBOT_INVALID_TOOL_POS, PELKO_ROBOT_INVALID_TOOL_POS);
        return;
    }
    // The conversion goes from joints to Cartesian without calibration and back to joints with the
    // job's own, so the joints driven to can differ from those requested when the calibration is
    // not zero.
    RobotCoordTrans_YTVirtualTool cartesian(joints.xyz(), action.RCT_Destination->rcp());
    if (!cartesian.validity().allValid())
    {
        finishWithEvent(PELKO_ROBOT_INVALID_TOOL_POS, PELKO_ROBOT_INVALID_TOOL_POS);
        return;
    }
    // Only the internal destination is replaced, so RCT_Destination still holds what was
    // requested.
    action.setDestinationInternal(cartesian);
    executeSubAction(NewPathMove(action, cartesian), channel);
}

// The Z axis is initialised or homed with the transport when the sampler needs it or a Z drive answers.
void DeviceTransport::jobZAxisVirtual(ActionDeviceTransport_Public& action, uint32_t channel)
{
    if (getState(channel) != 0)
    {
        finishWithReturnedReply(getReturnedAction(channel), action);
        return;
    }
    DeviceZAxis* zAxis = robotMotors.zAxisDevice;
    // The drive is asked once and the answer kept; later jobs use zAxisDetected as long as
    // zAxisDetectionDone stays set.
    if (!zAxisDetectionDone)
    {
        zAxisDetectionDone = true;
        zAxisDetected = zAxis != nullptr && zAxis->isZDriveDetected() ? 1 : 0;
        TRACE_STREAM(deviceTransportTrace, 1,
                     getName() << ": Z-Axis is " << (zAxisDetected != 0 ? "" : "NOT") << " detected.");
    }
    // Skipped only if there is neither a sampler nor a detected drive. The job then counts as
    // done, so that an instrument without a Z axis can still complete its sequence.
    if (robotMotors.samplerPresent == 0 && zAxisDetected == 0)
    {
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    }
    if (action.job == JOB_ZAXIS_HOME_VIRTUAL)
    {
        executeSubAction(new ActionDeviceZAxis(zAxis, ActionDeviceZAxis::JOB_RESET), channel);
        return;
    }
    // The start trigger goes out before the action is queued, and the outcome triggers are set on
    // the action beforehand, so start is reported ahead of done or not initialised.
    EventController::sendTrigger(TRIGGER_INIT_START);
    auto* init = new ActionDeviceZAxis(zAxis, ActionDeviceZAxis::JOB_Z_INIT);
    init->setDoneTrigger(TRIGGER_Z_INIT_DONE);
    init->setAbortTrigger(TRIGGER_Z_NOT_INITIALIZED);
    init->setErrorTrigger(TRIGGER_Z_NOT_INITIALIZED);
    executeSubAction(init, channel);
}

// Homes the arm if it is initialised and operating, otherwise initialises it. After JOB_OFF
// operating is 0, so the next reset initialises rather than homes.
void DeviceTransport::jobReset(ActionDeviceTransport_Public& action, uint32_t channel)
{
    if (getState(channel) == 0)
    {
        executeSubJob(isFullyInitialized() && operating != 0 ? JOB_BASICHOME : JOB_INITIALIZE, action, channel);
        return;
    }
    OpSeqAction* returned = getReturnedAction(channel);
    // A sub job that returned nothing counts as aborted, which also leaves operating at 0.
    const int32_t reply = returned != nullptr ? returned->getReply() : OpSeqAction::RE_ABORTED;
    // This follows the sub job's result in both directions: a failed reset takes a transport that
    // was operating out of operation.
    operating = reply == 0 ? 1 : 0;
    if (reply == 0)
        EventController::sendTrigger(TRIGGER_RESET_DONE);
    finishAction(reply, channel);
}

// Private jobs need no sub action and finish in their first step.
void DeviceTransport::actionPrivate(ActionDeviceTransport_Private& action, uint32_t channel)
{
    if (getState(channel) == 0)
        TRACE_STREAM(deviceTransportTrace, 1, getName() << "::actionPrivate(): " << transportJobName(action.job));
    switch (action.job)
    {
    case JOB_REFLEXSENSOR_ON:
    case JOB_REFLEXSENSOR_OFF:
        switchReflectionSensor(action.job == JOB_REFLEXSENSOR_ON);
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    default:
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
}
