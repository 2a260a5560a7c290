// The path move of the transport: the destination is checked against the axis ranges and the housing
// (accepted exactly or within the job's grace), a path inside the housing is computed from the present
// position, and the arm drives it as a chain of combined Y/theta ramp moves. A failed drive switches both
// axes off; the job still answers the drive's reply.
#include "DeviceTransport.h"

#include "ActionDeviceTransport.h"
#include "BLDCCombinedRampMoveAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "ContourBasedPathComputation.h"
#include "DeviceTransportTrace.h"
#include "MoveDestinationValidation.h"
#include "OpSeqActionSerial.h"
#include "RobotCoordinateTranslation_Base.h"
#include "RobotMotorRegistry.h"
#include "Trace.h"

#include <cmath>

namespace
{
// One axis's share of a combined ramp move between two joint coordinates.
CombinedRampMotorJob AxisMove(BLDCMotorOpSeqDev* motor, double from, double to, double speed, double acc,
                              int32_t current)
{
    // Without a motor the position, speed and acceleration fields keep their defaults, while
    // current and monitor config are set in either case.
    CombinedRampMotorJob job;
    job.device = motor;
    if (motor != nullptr)
    {
        job.Pos_Start_Cnts = motor->positionToCounts(from);
        job.Pos_End_Cnts = motor->positionToCounts(to);
        // The speed is rounded to whole counts, 12.4 to 12 and 12.5 to 13; the acceleration is not
        // rounded. A speed or acceleration of 0 or less is passed on as -1.0 without conversion.
        job.Speed_Max_CntsPerMs = speed > 0.0 ? std::floor(motor->speedToCounts(speed) + 0.5) : -1.0;
        job.Acc_CntsPerMsMs = acc > 0.0 ? motor->accToCounts(acc) : -1.0;
    }
    job.Current_mA = current;
    job.config = BLDCMotorAction::unsetTransientMonitorConfig();
    return job;
}

// Both axes go into a single action so that they move together. An axis whose start and end are
// equal is still included.
BLDCCombinedRampMoveAction* NewRampMove(const ActionDeviceTransport_Public& action, const PhysPosYTZ& from,
                                        const PhysPosYTZ& to)
{
    auto* move = new BLDCCombinedRampMoveAction(BLDCCombinedRampMoveAction::CRM_MOVE_ABSOLUTE);
    move->addMotorJob(AxisMove(DeviceTransport::axisDevice(DeviceTransport::Y_AXIS), from.y, to.y,
                               action.YSpeed_UMPerSec, action.YAcc_UMPerSecSec, action.YCurrent_mA));
    move->addMotorJob(AxisMove(DeviceTransport::axisDevice(DeviceTransport::THETA_AXIS), from.theta, to.theta,
                               action.ThetaSpeed_degPerSec, action.ThetaAcc_degPerSecSec, action.ThetaCurrent_mA));
    return move;
}
}  // namespace

// Taken afresh for each check, so a change of the enclosure setting counts from the next move on.
MoveHousingSituation DeviceTransport::housingSituation() const
{
    MoveHousingSituation situation;
    situation.enclosureInstalled = enclosureInstalled != 0;
    situation.samplerPresent = robotMotors.samplerPresent != 0;
    situation.staticClearance = staticClearance;
    situation.defaultPositionGrace = defaultPositionGrace;
    return situation;
}

// State 0 checks the destination, computes the path and starts the chain of moves. State 1 judges
// the chain's reply and may start a switch-off, after which state 2 finishes. Refusals in state 0
// come before any motion.
void DeviceTransport::jobMoveWithPath(ActionDeviceTransport_Public& action, uint32_t channel)
{
    const int32_t state = getState(channel);
    if (state == 1)
    {
        OpSeqAction* returned = getReturnedAction(channel);
        // Saved in the action because in state 2 the returned action is the switch-off, no longer
        // the drive.
        action.ReplyCodeBeforeCleanUp = returned != nullptr ? returned->getReply() : OpSeqAction::RE_ABORTED;
        if (action.ReplyCodeBeforeCleanUp == OpSeqAction::RA_DONE)
        {
            // TMC_current names the place where the arm stands, so it takes the job's cookie only
            // once the drive is done. After an abort or a failure a text replaces it, as the arm
            // may be anywhere on the path.
            TMC_current = action.MoveCookie;
            finishAction(OpSeqAction::RA_DONE, channel);
        }
        else if (action.ReplyCodeBeforeCleanUp == OpSeqAction::RE_ABORTED)
        {
            // An abort finishes at once and leaves the axes powered; only other failures go
            // through JOB_OFF.
            TMC_current = CTALP("Move aborted state", 0);
            finishAction(OpSeqAction::RE_ABORTED, channel);
        }
        else
        {
            TMC_current = CTALP("Power off state", 0);
            executeSubJob(JOB_OFF, action, channel);
        }
        return;
    }
    if (state == 2)
    {
        finishAction(action.ReplyCodeBeforeCleanUp, channel);
        return;
    }

    if (!isReferenced())
    {
        finishWithEvent(PELKO_ROBOT_NOT_INITIALIZED, PELKO_ROBOT_CMD_FAILED);
        return;
    }
    MoveDestinationRequest request;
    request.destination = action.RCT_DestinationInternal.get();
    // The requested destination is passed only if it was adjusted; otherwise it stays null.
    request.requestedDestination = action.destinationAdjusted ? action.RCT_Destination.get() : nullptr;
    request.moveCookie = action.MoveCookie;
    request.PositionGraceMode = action.PositionGraceMode;
    request.PositionGrace = action.PositionGrace;
    request.RestrictiveHousingPolicy = action.RestrictiveHousingPolicy;
    request.PathControl_AllowOpenHousing = action.PathControl_AllowOpenHousing;
    const MoveDestinationVerdict verdict =
        ValidateMoveDestination(getName(), request, housingSituation(), pathComputation);
    if (!verdict.proceed)
    {
        finishWithEvent(PELKO_ROBOT_INVALID_TOOL_POS, PELKO_ROBOT_INVALID_POSITION);
        return;
    }

    TRACE_STREAM(deviceTransportPathTrace, 1, getName() << ": Compute path:");
    // The same calibration has to be used for both directions, joints to path points here and back
    // in toYTZ below, or the moves would miss the computed path.
    const RCP rcp = action.RCT_DestinationInternal->rcp();
    const PhysPosYTZ start = currentYTZ();
    // The path leads to the nearest position found by the validation, which may differ from the
    // requested one within the grace.
    PathComputationJob path(PCP(start, rcp), PCP(verdict.nearest.YTZ_near, rcp));
    // Switching the segment reduction off for debugging also sets the dynamic clearance to 0.
    path.DynamicYClearance = Debug_DisableSegmentReductionPhase != 0 ? 0.0 : defaultParams.PathDynamicYClearance;
    path.DynamicYClearanceBoundaryPointFactorSlope = defaultParams.PathDynamicYClearanceBoundaryPointFactorSlope;
    path.DisableSegmentReductionPhase = Debug_DisableSegmentReductionPhase != 0;
    path.YPos_LowerBound_StaticClearance = Debug_StaticClearance_LowerBound;
    path.YPos_UpperBound_StaticClearance = Debug_StaticClearance_UpperBound;
    verdict.housing->ComputePath(path);
    TRACE_STREAM(deviceTransportPathTrace, 1, path.toString());
    // ComputePath reports through the job object, so both flags must be checked before the path is
    // used.
    if (!path.Valid_Start || !path.Valid_Dest)
    {
        finishWithEvent(PELKO_ROBOT_INVALID_TOOL_POS, PELKO_ROBOT_INVALID_POSITION);
        return;
    }

    auto* moves = new OpSeqActionSerial();
    // Holds the end of the last move, so that the moves join without a gap: start A, adjusted
    // start B and points C and D give A-B, B-C and C-D.
    PhysPosYTZ from = start;
    // Any other value means that the computation moved the start point. The arm is first driven
    // from its real position to that adjusted start, since the path holds from there only.
    if (path.PCP_Start_Adj.lcim != LCIM_FREE)
    {
        const PhysPosYTZ prefix = toYTZ(path.PCP_Start_Adj, rcp);
        TRACE_STREAM(deviceTransportPathTrace, 1,
                     getName() << " Prefix with y-adjustment move: " << start.toString() << " -> " << prefix.toString());
        moves->addOpSeqAction(NewRampMove(action, from, prefix));
        from = prefix;
    }
    for (const PCP& point : path.LPCP_Path)
    {
        const PhysPosYTZ to = toYTZ(point, rcp);
        moves->addOpSeqAction(NewRampMove(action, from, to));
        from = to;
    }
    // The whole chain is one sub action, so state 1 is entered once, with one reply for all its
    // moves.
    executeSubAction(moves, channel);
}
