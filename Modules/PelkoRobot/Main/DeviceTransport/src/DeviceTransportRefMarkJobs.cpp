// The transport's jobs on a reference mark: the hit test, the beam indication and the two kinds of scan.
// Each runs as a chain of sub-jobs on the device's channel: a path move to the mark, the reflection sensor
// on, the measuring steps and axis sweeps, the sensor off. Once the sensor is on, every way out switches
// it off again before the job finishes.
#include "DeviceTransport.h"

#include "ActionDeviceTransport.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "DeviceTransportTrace.h"
#include "OpSeqActionSerial.h"
#include "OpSeqActionWait.h"
#include "ReferenceMarkScanData.h"
#include "ReferenceMarkScanData_ThetaScan_YTrack.h"
#include "ReferenceMarkScanData_ThetaY2DScan.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "Trace.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace
{
constexpr uint32_t SENSOR_SETTLE_MS = 100;
constexpr uint32_t BEAM_SHOW_MS = 5000;
// The theta scan's approach speeds and its sweep speed.
constexpr double TRACK_APPROACH_Y_MM_PER_S = 12.0;
constexpr double TRACK_APPROACH_THETA_DEG_PER_S = 12.0;
constexpr double TRACK_SWEEP_THETA_DEG_PER_S = 8.0;
// The two-dimensional scan's shift of each track's start, and its grace.
constexpr double TRACK_START_SHIFT_Y_UM = 50.0;
constexpr double TRACK_START_SHIFT_THETA_DEG = 0.05;
constexpr double TRACK_POSITION_GRACE_UM = 50000.0;

// The state that starts a sub-job is followed by the number that takes its result, as MARK_MOVE 10
// and MARK_MOVED 11. No setState call names the second one, so these pairs must stay consecutive.
// The order of the blocks counts too, because jobScanRefMark picks the handler by comparing
// ranges.
enum State : int32_t
{
    MARK_MOVE = 10,
    MARK_MOVED = 11,
    MARK_TESTED = 12,
    MARK_SENSOR_OFF = 13,
    THETA_MOVE = 100,
    THETA_MOVED = 101,
    THETA_TESTED = 102,
    THETA_NEXT_TRACK = 110,
    THETA_TRACK_DONE = 111,
    THETA_SENSOR_OFF = 120,
    THETA_DONE = 121,
    PLANE_MOVE = 200,
    PLANE_MOVED = 201,
    PLANE_TESTED = 202,
    PLANE_NEXT_TRACK = 210,
    PLANE_TRACK_DONE = 211,
    PLANE_SENSOR_OFF = 250,
    PLANE_DONE = 251,
    CLEAN_UP = 300,
    CLEANED_UP = 301,
};

// A missing returned action counts as aborted, so the callers' comparison with RA_DONE sends it
// down the failure path.
int32_t ReturnedReply(OpSeqAction* returned)
{
    return returned != nullptr ? returned->getReply() : OpSeqAction::RE_ABORTED;
}

ActionDeviceTransport_Public* NewMarkMove(const ActionDeviceTransport& parent,
                                          const RobotCoordinateTranslation_Base& destination)
{
    // The parent's job ID and cookie tie the move to the job that started it. Housing policy,
    // grace and speeds stay as constructed unless the caller sets them.
    auto* move = new ActionDeviceTransport_Public(JOB_MOVE_YT_WITH_PATH, destination);
    move->JobID_Parent = parent.JobID;
    move->MoveCookie = parent.MoveCookie;
    return move;
}

ActionDeviceTransport_Private* NewSensorJob(int32_t job, const ActionDeviceTransport& parent)
{
    auto* sensor = new ActionDeviceTransport_Private(job);
    sensor->JobID_Parent = parent.JobID;
    return sensor;
}

// Which arguments count depends on the job: JOB_SCAN_TRACK_BEGIN reads start, end and direction,
// JOB_SCAN_TRACK_DIR only the direction. The hit test and the track's end use none of them, the
// end taking the current axis position instead, so default positions and 0 will do there.
ActionDeviceTransport_ScanRefMark_Measure* NewMeasure(int32_t job, const ActionDeviceTransport& parent,
                                                      ReferenceMarkScanData& scanData, const PhysPosYTZ& start,
                                                      const PhysPosYTZ& end, int32_t direction)
{
    auto* measure = new ActionDeviceTransport_ScanRefMark_Measure(job, scanData, start, end, direction);
    measure->JobID_Parent = parent.JobID;
    return measure;
}

// Sensor on, settle, hit test on the scan data.
OpSeqActionSerial* NewSensorOnAndHitTest(const ActionDeviceTransport& parent, ReferenceMarkScanData& scanData)
{
    auto* sequence = new OpSeqActionSerial();
    sequence->addOpSeqAction(NewSensorJob(JOB_REFLEXSENSOR_ON, parent));
    sequence->addOpSeqAction(new OpSeqActionWait(SENSOR_SETTLE_MS));
    sequence->addOpSeqAction(NewMeasure(JOB_HITTEST, parent, scanData, PhysPosYTZ(), PhysPosYTZ(), 0));
    return sequence;
}
}  // namespace

// Entered again on the same channel after each sub-job, the state telling where to go on. The
// first call (state 0) picks the starting state from the job and its scan data; later calls judge
// the sub-job's reply and pass on to the handler for the state's range. The handlers read the
// state from the channel, not from the local copy, so both must be changed together.
void DeviceTransport::jobScanRefMark(ActionDeviceTransport_ScanRefMark& action, uint32_t channel)
{
    int32_t state = getState(channel);
    if (state == 0)
    {
        if (!isFullyInitialized() || operating == 0)
        {
            finishWithEvent(PELKO_ROBOT_NOT_INITIALIZED, PELKO_ROBOT_CMD_FAILED);
            return;
        }
        // Without scan data there is nothing to measure.
        if (action.RefMarkScanData != nullptr &&
            (action.job == JOB_REFMARK_HITTEST || action.job == JOB_REFMARK_INDICATEBEAM))
            state = MARK_MOVE;
        else if (action.job == JOB_REFMARK_SCAN && action.asThetaScanYTrack != nullptr)
            state = THETA_MOVE;
        else if (action.job == JOB_REFMARK_SCAN && action.asThetaY2DScan != nullptr)
            state = PLANE_MOVE;
        else
        {
            finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
            return;
        }
        setState(state, channel);
    }
    switch (state)
    {
    // MARK_MOVE is not handled here, because jobMarkHitTest chooses between two destinations and
    // sets another housing policy.
    case THETA_MOVE:
    case PLANE_MOVE:
    {
        // Both scans begin at the mark's center, the housing as the job allows.
        ActionDeviceTransport_Public* move = NewMarkMove(action, action.RefMarkScanData->center());
        move->PathControl_AllowOpenHousing = action.PathControl_AllowOpenHousing;
        executeSubAction(move, channel);
        return;
    }
    case THETA_MOVED:
    case PLANE_MOVED:
    {
        const int32_t reply = ReturnedReply(getReturnedAction(channel));
        // The sensor is still off at this point, so a failed move can end the job without the
        // clean-up.
        if (reply != OpSeqAction::RA_DONE)
        {
            finishAction(reply, channel);
            return;
        }
        // The casts give both branches the same base type, which the conditional operator needs to
        // yield a reference.
        ReferenceMarkScanData& view = state == THETA_MOVED
                                          ? static_cast<ReferenceMarkScanData&>(*action.asThetaScanYTrack)
                                          : static_cast<ReferenceMarkScanData&>(*action.asThetaY2DScan);
        executeSubAction(NewSensorOnAndHitTest(action, view), channel);
        return;
    }
    case THETA_TESTED:
    case PLANE_TESTED:
        // The reply is kept in the action, since later sub-jobs bring their own replies and the
        // job has to finish with this one.
        action.ReplyCodeBeforeCleanUp = ReturnedReply(getReturnedAction(channel));
        if (action.ReplyCodeBeforeCleanUp != OpSeqAction::RA_DONE)
            break;
        if (state == THETA_TESTED)
            action.asThetaScanYTrack->traceParams();
        else
            action.asThetaY2DScan->traceParams();
        // No sub-job lies between the hit test and the first track, so the state is moved on here
        // and the same call runs on into the track handler below.
        state = state == THETA_TESTED ? THETA_NEXT_TRACK : PLANE_NEXT_TRACK;
        setState(state, channel);
        break;
    case THETA_TRACK_DONE:
    case PLANE_TRACK_DONE:
        action.ReplyCodeBeforeCleanUp = ReturnedReply(getReturnedAction(channel));
        if (action.ReplyCodeBeforeCleanUp != OpSeqAction::RA_DONE)
            break;
        // Going back to the same state makes the loop over the tracks: a theta scan alternates
        // between 110 and 111 until nextScanTrack returns false, then passes through 120 and 121.
        state = state == THETA_TRACK_DONE ? THETA_NEXT_TRACK : PLANE_NEXT_TRACK;
        setState(state, channel);
        break;
    default:
        break;
    }
    // The lower bound leaves out states 10 to 13, because MARK_TESTED switches the sensor off
    // itself whatever the reply. The upper bound lets the clean-up end: without it, the return in
    // state 301 would be set back to 300 and the clean-up would start over each time.
    if (action.ReplyCodeBeforeCleanUp != OpSeqAction::RA_DONE && state < CLEAN_UP && state > MARK_SENSOR_OFF)
    {
        // A failed hit test or track: stop recording and switch the sensor off.
        state = CLEAN_UP;
        setState(state, channel);
    }
    // Tested from the highest block down, since a higher state also meets the lower bounds: 210 is
    // above THETA_NEXT_TRACK as well. States 200 to 202 never get this far, as the switch has
    // returned or the state has been changed by then.
    if (state >= CLEAN_UP)
        jobScanCleanUp(action, channel);
    else if (state >= PLANE_NEXT_TRACK)
        jobTwoDimensionalScan(action, channel);
    else if (state >= THETA_NEXT_TRACK)
        jobThetaScan(action, channel);
    else
        jobMarkHitTest(action, channel);
}

void DeviceTransport::jobMarkHitTest(ActionDeviceTransport_ScanRefMark& action, uint32_t channel)
{
    ReferenceMarkScanData& scanData = *action.RefMarkScanData;
    switch (getState(channel))
    {
    case MARK_MOVE:
    {
        // Both jobs aim at the same point and differ in what is placed there: the detector for the
        // hit test, the beam for the beam indication.
        const RobotCoordTrans_ReflectionSensorDetector center = scanData.center();
        std::unique_ptr<RobotCoordinateTranslation_Base> destination;
        if (action.job == JOB_REFMARK_HITTEST)
            destination = std::make_unique<RobotCoordTrans_ReflectionSensorDetector>(center);
        else
            destination = std::make_unique<RobotCoordTrans_ReflectionSensorBeam>(center.xyz(), center.rcp());
        TRACE_STREAM(deviceTransportTrace, 1, getName() << ": destination: " << destination->toString(""));
        ActionDeviceTransport_Public* move = NewMarkMove(action, *destination);
        // With this policy off, HousingFor takes the open housing for tool index 3 or 4, even if
        // an enclosure is installed.
        move->RestrictiveHousingPolicy = false;
        executeSubAction(move, channel);
        return;
    }
    case MARK_MOVED:
    {
        const int32_t reply = ReturnedReply(getReturnedAction(channel));
        if (reply != OpSeqAction::RA_DONE)
        {
            finishAction(reply, channel);
            return;
        }
        OpSeqActionSerial* sequence = NewSensorOnAndHitTest(action, scanData);
        // The wait follows the hit test in the same sequence for both jobs. When the steps
        // succeed, the sensor therefore stays on for at least 100 + 5000 = 5100 ms before
        // MARK_TESTED switches it off.
        sequence->addOpSeqAction(new OpSeqActionWait(BEAM_SHOW_MS));
        executeSubAction(sequence, channel);
        return;
    }
    case MARK_TESTED:
        // Stored before the sensor-off job runs, so the job ends with the reply of the hit test
        // sequence and not with that of switching off. The off job is started after a failure too.
        action.ReplyCodeBeforeCleanUp = ReturnedReply(getReturnedAction(channel));
        executeSubAction(NewSensorJob(JOB_REFLEXSENSOR_OFF, action), channel);
        return;
    default:
        finishAction(action.ReplyCodeBeforeCleanUp, channel);
        return;
    }
}

// Starts one track per call in THETA_NEXT_TRACK and finishes the job in THETA_DONE. A track sweeps
// theta to its end and back while recording goes on, so one track holds the edges of both
// directions.
void DeviceTransport::jobThetaScan(ActionDeviceTransport_ScanRefMark& action, uint32_t channel)
{
    ReferenceMarkScanData_ThetaScan_YTrack& scan = *action.asThetaScanYTrack;
    if (getState(channel) != THETA_NEXT_TRACK)
    {
        scan.traceAll();
        finishAction(action.ReplyCodeBeforeCleanUp, channel);
        return;
    }
    double y = 0.0;
    double thetaStart = 0.0;
    double thetaEnd = 0.0;
    if (!scan.nextScanTrack(y, thetaStart, thetaEnd))
    {
        // Set before the sub-job starts, so that its return arrives in THETA_DONE and not in
        // THETA_TRACK_DONE, which would ask for another track.
        setState(THETA_SENSOR_OFF, channel);
        executeSubAction(NewSensorJob(JOB_REFLEXSENSOR_OFF, action), channel);
        return;
    }
    // The four moves are created before the sequence, so that a missing motor is noticed while
    // nothing has been queued yet.
    BLDCMotorAction* moves[] = {
        moveYAxis(y, TRACK_APPROACH_Y_MM_PER_S, -1, true),
        moveThetaAxis(thetaStart, TRACK_APPROACH_THETA_DEG_PER_S, -1, true),
        moveThetaAxis(thetaEnd, TRACK_SWEEP_THETA_DEG_PER_S, -1, true),
        moveThetaAxis(thetaStart, TRACK_SWEEP_THETA_DEG_PER_S, -1, true),
    };
    if (std::find(std::begin(moves), std::end(moves), nullptr) != std::end(moves))
    {
        // Without the joints' motors no track can be driven.
        for (BLDCMotorAction* move : moves)
            if (move != nullptr)
                move->free();
        // The job started no sub-job in this call whose return could bring it back, so the
        // clean-up is entered directly after its state is set.
        action.ReplyCodeBeforeCleanUp = OpSeqAction::RE_ABORTED;
        setState(CLEAN_UP, channel);
        jobScanCleanUp(action, channel);
        return;
    }
    const PhysPosYTZ start(y, thetaStart);
    const PhysPosYTZ end(y, thetaEnd);
    auto* track = new OpSeqActionSerial();
    track->addOpSeqAction(moves[0]);
    track->addOpSeqAction(moves[1]);
    track->addOpSeqAction(new OpSeqActionWait(SENSOR_SETTLE_MS));
    track->addOpSeqAction(NewMeasure(JOB_SCAN_TRACK_BEGIN, action, scan, start, end, -1));
    track->addOpSeqAction(moves[2]);
    track->addOpSeqAction(new OpSeqActionWait(SENSOR_SETTLE_MS));
    // Turns the direction of the track being recorded while theta rests at thetaEnd: edges of the
    // way out belong to -1, those of the way back to 1. Moved behind the return sweep, it would
    // leave that sweep's edges with the wrong direction.
    track->addOpSeqAction(NewMeasure(JOB_SCAN_TRACK_DIR, action, scan, start, end, 1));
    track->addOpSeqAction(moves[3]);
    track->addOpSeqAction(NewMeasure(JOB_SCAN_TRACK_END, action, scan, start, end, 0));
    executeSubAction(track, channel);
}

// Works track by track like jobThetaScan, but the scan data chooses the next track from the
// current axis position, and each track is recorded one way only, between two path moves.
void DeviceTransport::jobTwoDimensionalScan(ActionDeviceTransport_ScanRefMark& action, uint32_t channel)
{
    ReferenceMarkScanData_ThetaY2DScan& scan = *action.asThetaY2DScan;
    if (getState(channel) != PLANE_NEXT_TRACK)
    {
        scan.traceAll();
        finishAction(action.ReplyCodeBeforeCleanUp, channel);
        return;
    }
    PhysPosYTZ start;
    PhysPosYTZ end;
    int32_t speedMode = 0;
    if (!scan.nextScanTrack(currentYTZ(), start, end, speedMode))
    {
        setState(PLANE_SENSOR_OFF, channel);
        executeSubAction(NewSensorJob(JOB_REFLEXSENSOR_OFF, action), channel);
        return;
    }
    // Taken before the start is shifted, so that a short track keeps its direction. From theta
    // 10.00 to 10.03 it is -1; with the start shifted to 10.05 the comparison would give 1.
    const int32_t direction = end.theta > start.theta ? -1 : 1;
    // Polygon tracks and update tracks run slower than the search pattern.
    const double factor = speedMode == 1 ? 0.15 : speedMode == 2 ? 0.1 : 0.4;
    TRACE_STREAM(deviceTransportScanTrace, 1,
                 getName() << ": scan track: " << start.toString() << " - > " << end.toString()
                           << ", speedMode=" << speedMode);
    // The shift is positive whichever way the track runs: a start at y 1000 and theta 10 becomes
    // 1050 and 10.05. The move and the recorded track both use the shifted start, while the trace
    // above shows the unshifted one.
    start.y += TRACK_START_SHIFT_Y_UM;
    start.theta += TRACK_START_SHIFT_THETA_DEG;
    const RCP rcp = action.RefMarkScanData->center().rcp();
    BLDCMotorOpSeqDev* yMotor = axisDevice(Y_AXIS);
    BLDCMotorOpSeqDev* thetaMotor = axisDevice(THETA_AXIS);
    const auto trackMove = [&](const PhysPosYTZ& to) {
        ActionDeviceTransport_Public* move = NewMarkMove(action, RobotCoordTrans_ReflectionSensorDetector(to, rcp));
        move->PathControl_AllowOpenHousing = action.PathControl_AllowOpenHousing;
        // ValidateMoveDestination reads mode 2 as the request's own grace in place of the default
        // one, so a nearest valid position less than 50 mm away is still accepted.
        move->PositionGraceMode = 2;
        move->PositionGrace = TRACK_POSITION_GRACE_UM;
        if (yMotor != nullptr)
        {
            // Speed and acceleration take the same factor: a motor speed of 100 gives 40 in the
            // search pattern and 15 in mode 1. Without the motor, the move keeps the values it was
            // constructed with.
            move->YSpeed_UMPerSec = yMotor->getSpeed() * factor;
            move->YAcc_UMPerSecSec = yMotor->getAcc() * factor;
        }
        if (thetaMotor != nullptr)
        {
            move->ThetaSpeed_degPerSec = thetaMotor->getSpeed() * factor;
            move->ThetaAcc_degPerSecSec = thetaMotor->getAcc() * factor;
        }
        return move;
    };
    auto* track = new OpSeqActionSerial();
    track->addOpSeqAction(trackMove(start));
    track->addOpSeqAction(NewMeasure(JOB_SCAN_TRACK_BEGIN, action, scan, start, end, direction));
    track->addOpSeqAction(trackMove(end));
    track->addOpSeqAction(NewMeasure(JOB_SCAN_TRACK_END, action, scan, start, end, direction));
    executeSubAction(track, channel);
}

void DeviceTransport::jobScanCleanUp(ActionDeviceTransport_ScanRefMark& action, uint32_t channel)
{
    ReferenceMarkScanData& scanData = *action.RefMarkScanData;
    if (getState(channel) == CLEAN_UP)
    {
        auto* cleanUp = new OpSeqActionSerial();
        // The track's end comes first: it disarms the edge interrupt and takes the track out of
        // activeTrack before the sensor goes off. A partly recorded track is still added to the
        // scan data; if none is active, nothing is added.
        cleanUp->addOpSeqAction(NewMeasure(JOB_SCAN_TRACK_END, action, scanData, PhysPosYTZ(), PhysPosYTZ(), 0));
        cleanUp->addOpSeqAction(NewSensorJob(JOB_REFLEXSENSOR_OFF, action));
        executeSubAction(cleanUp, channel);
        return;
    }
    scanData.traceAll();
    // The job reports the failure that led here; the reply of the clean-up itself is not looked
    // at.
    finishAction(action.ReplyCodeBeforeCleanUp, channel);
}
