/*
 * Runs the move, initialisation and homing jobs as state machines that are entered again when a
 * sub-action returns. A sub-action started in state N brings the job back in state N + 1, while
 * setState followed by continue goes on within the same call. A move closes the valve if needed,
 * checks the target's vessel, translates its position by calibration and then moves the arm. What
 * a later state needs is kept in members such as targetPosition, vesselState and zState, since a
 * returned sub-action does not outlive the next one. currentPosition holds the remembered outcome
 * and is broadcast when a job changes it.
 */
#include "ActionDeviceTransport.h"
#include "BedConfigMgrAct_QueryVesselState.h"
#include "ConcurrTrnspAct_ControlFractionValve.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "DeviceConcurrentTransport.h"
#include "DeviceConcurrentTransportTrace.h"
#include "EventController.h"
#include "OpSeqActionSerial.h"
#include "PhysPosXYZ.h"
#include "RCP.h"
#include "RobotCoordTrans_FixedTool.h"
#include "RobotCalibrationAct_TranslatePosition.h"
#include "Trace.h"
#include "TransportJobFactories.h"

#include <cmath>
#include <memory>

namespace
{
// The values follow the N + 1 rule: the vessel query of state 10 returns in 11, the translation
// started there in 12 and the arm's move in 13. Renumbering one of them breaks the chain.
constexpr int32_t STATE_TOOL = 1;
constexpr int32_t STATE_QUERY = 10;
constexpr int32_t STATE_TRANSLATED = 12;
constexpr int32_t STATE_MOVED = 13;
// This state forgets the current position before failing; going straight to STATE_FAILED keeps it,
// for failures before the arm has moved.
constexpr int32_t STATE_POSITION_LOST = 80;
constexpr int32_t STATE_FAILED = 81;
// A translation by the calibration of the domain that holds the position.
constexpr int32_t TRANSLATION_SCOPE = 2;
// The needle's top stands this far (um) above the calibrated vessel position.
constexpr int32_t TOP_CLEARANCE_UM = 10000;
}  // namespace

void DeviceConcurrentTransport::jobMoveToPos(ConcurrTrnspAct_MoveToPos& action, uint32_t channel)
{
    for (;;)
    {
        switch (getState(channel))
        {
        case 0:
        {
            // A query returns the remembered position and needs no access.
            if (!action.SetNotQuery)
            {
                action.Target = currentPosition;
                finishAction(OpSeqAction::RA_DONE, channel);
                return;
            }
            if (!ensureAccess(action))
            {
                fail(PELKO_ROBOT_ACCESS_DENIED, PELKO_ROBOT_ACCESS_DENIED, channel);
                return;
            }
            const TransportPosState remapped = remapTarget(action.Target);
            TRACE_STREAM(deviceConcurrentTransportTrace, 1, " Target position remapped=(" << remapped.toString() << ")");
            // Expansion supplies the configured location and the function's own tool: HOME without
            // a tool becomes HOME with the needle. A LOCATION that coincides with a functional one
            // is turned into that function.
            const TransportPosState expanded = expandFunctionalPosition(remapped);
            TRACE_STREAM(deviceConcurrentTransportTrace, 1, " Target position expanded=(" << expanded.toString() << ")");
            if (expanded.PosState == TransportPosState::UNKNOWN)
            {
                fail(PELKO_ROBOT_INVALID_POSITION, PELKO_ROBOT_INVALID_POSITION, channel);
                return;
            }
            // Still possible for functions that leave the tool to the caller, such as WASTE.
            if (expanded.Tool == TransportPosState::TOOL_NONE)
            {
                fail(PELKO_ROBOT_INVALID_TOOL, PELKO_ROBOT_INVALID_TOOL, channel);
                return;
            }
            action.Target = expanded;
            setState(STATE_TOOL, channel);
            continue;
        }
        case STATE_TOOL:
            // The valve is closed before the arm leaves it for another tool, and before a valve move unless
            // the client wants it to keep collecting.
            if (currentPosition.Tool == TransportPosState::TOOL_FCVALVE &&
                (action.Target.Tool != TransportPosState::TOOL_FCVALVE || (valveOpen && !action.DoNotCloseFCValve)))
            {
                // Leaving for another tool starts this whatever valveOpen says; DoNotCloseFCValve
                // matters just for a move from valve to valve.
                executeSubAction(new ConcurrTrnspAct_ControlFractionValve(action.handle, true, false), channel);
                return;
            }
            setState(STATE_QUERY, channel);
            continue;
        case STATE_TOOL + 1:
            // If the valve did not close, the move ends here. The arm has not moved, so the
            // current position is kept.
            if (OpSeqAction* failed = getFailedReturnedAction(channel))
            {
                action.setReply(failed->getReply());
                setState(STATE_FAILED, channel);
                continue;
            }
            setState(STATE_QUERY, channel);
            continue;
        case STATE_QUERY:
            executeSubAction(new BedConfigMgrAct_QueryVesselState(action.Target.TRURC), channel);
            return;
        case STATE_QUERY + 1:
        {
            // A return of 0 means that the helper has started a sub-action or finished the job
            // itself, so the state must not be touched. Any other value is the next state.
            const int32_t next = checkTargetVessel(action, channel);
            if (next == 0)
                return;
            setState(next, channel);
            continue;
        }
        case STATE_TRANSLATED:
        {
            const int32_t next = moveToTranslatedPosition(action, channel);
            if (next == 0)
                return;
            setState(next, channel);
            continue;
        }
        case STATE_MOVED:
        {
            // Saved before finishMove or the failure path overwrites currentPosition.
            lastPosition = currentPosition;
            OpSeqAction* move = getReturnedAction(channel);
            const int32_t reply = move != nullptr ? move->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
            if (reply != OpSeqAction::RA_DONE)
            {
                // After a failed move the arm may stand anywhere, so the old position cannot be
                // kept.
                action.setReply(reply);
                action.setErrorEvent(PELKO_ROBOT_MOVE_FAILURE);
                setState(STATE_POSITION_LOST, channel);
                continue;
            }
            finishMove(action, channel);
            return;
        }
        case STATE_POSITION_LOST:
            lastPosition = currentPosition;
            currentPosition = TransportPosState();
            action.Reached = currentPosition;
            broadcastPosition(currentPosition, action.NotifyExclude);
            setState(STATE_FAILED, channel);
            continue;
        case STATE_FAILED:
            fail(action.getReply(), action.getErrorEvent(), channel);
            return;
        default:
            PANIC("DeviceConcurrentTransport: move job in an unknown state");
            return;
        }
    }
}

void DeviceConcurrentTransport::jobInit(ConcurrentTransportAction& action, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
        // Without access the robot is another client's: the initialisation is left to it.
        if (!ensureAccess(action))
        {
            finishAction(OpSeqAction::RA_DONE, channel);
            return;
        }
        if (currentPosition.Tool == TransportPosState::TOOL_FCVALVE && valveOpen)
        {
            // Closing the valve returns in state 1, where the path without a closing joins as
            // well.
            executeSubAction(new ConcurrTrnspAct_ControlFractionValve(action.handle, true, false), channel);
            return;
        }
        // The state must be 1 before the sub-action starts. From state 0 the job would come back
        // in 1 and start the initialisation a second time.
        setState(1, channel);
        [[fallthrough]];
    case 1:
        executeSubAction(initJob(CTALP("Init by concurrent transport", 0), this), channel);
        return;
    case 2:
    {
        OpSeqAction* previous = nullptr;
        OpSeqAction* returned = getReturnedAction(channel);
        auto* init = signalCast<ActionDeviceTransport>(findReturnedAction(
            ActionDeviceTransport::classId(), JOB_INITIALIZE_FULL, &previous, channel));
        // The position comes from the full-initialisation step, the reply below from the returned
        // action as a whole. Without such a step the position is reset to the default.
        currentPosition = init != nullptr ? positionFromDTSR(init->jobRecord) : TransportPosState();
        broadcastPosition(currentPosition, nullptr);
        finishAction(returned != nullptr ? returned->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    default:
        PANIC("DeviceConcurrentTransport: initialisation job in an unknown state");
        return;
    }
}

void DeviceConcurrentTransport::jobHome(ConcurrentTransportAction& action, uint32_t channel)
{
    if (getState(channel) == 0)
    {
        if (!ensureAccess(action))
        {
            fail(PELKO_ROBOT_ACCESS_DENIED, PELKO_ROBOT_ACCESS_DENIED, channel);
            return;
        }
        // The nested move carries the same handle and makes its own access, vessel and calibration
        // checks; this job just passes its reply on.
        executeSubAction(new ConcurrTrnspAct_MoveToPos(action.handle, true,
                                                       TransportPosState(TransportPosState::HOME, TransportPosState::TOOL_NONE,
                                                                         "", ODF_LocationAddress()),
                                                       CTALP("Home", 0), this),
                         channel);
        return;
    }
    OpSeqAction* move = getReturnedAction(channel);
    finishAction(move != nullptr ? move->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
}

// Returns 0 once the job has failed or the translation has been started, otherwise the state to go
// to. Both mismatches lead to STATE_FAILED, as the arm has not been sent to the target yet.
int32_t DeviceConcurrentTransport::checkTargetVessel(ConcurrTrnspAct_MoveToPos& action, uint32_t channel)
{
    auto* query = signalCast<BedConfigMgrAct_QueryVesselState>(getReturnedAction(channel));
    const int32_t reply = query != nullptr ? query->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
    if (reply != OpSeqAction::RA_DONE)
    {
        fail(reply, PELKO_ROBOT_INVALID_POSITION, channel);
        return 0;
    }
    // The access flags are the top byte of the code: 0x05000003 gives 5. The unsigned cast makes
    // the shift bring in zeros even when the top bit is set.
    const auto accessByte = static_cast<uint8_t>(static_cast<uint32_t>(query->answer.content.code) >> 24);
    const bool accessMatch = accessMatches(accessByte, action.Target.Tool);
    TRACE_STREAM(deviceConcurrentTransportTrace, 1, " Target position and access flag match=" << accessMatch);
    const bool toolStateMatch = toolStateMatches(action.Target.PosState, valveOpen);
    TRACE_STREAM(deviceConcurrentTransportTrace, 1, " Target position and tool state match=" << toolStateMatch);
    if (!accessMatch || !toolStateMatch)
    {
        // When both tests fail, the access mismatch is the one reported.
        const int32_t code = !accessMatch ? PELKO_ROBOT_POSITION_ACCESS_MISMATCH : PELKO_ROBOT_POSITION_TOOLSTATE_MISMTACH;
        action.setReply(code);
        action.setErrorEvent(code);
        return STATE_FAILED;
    }
    targetPosition = action.Target;
    // Copied because moveToTranslatedPosition needs the position and the depth after the query
    // action is gone.
    vesselState = query->answer;
    const Vector3& nominal = vesselState.content.position;
    nominalMachinePos = {nominal.X, nominal.Y, nominal.Z};
    actualMachinePos = nominalMachinePos;
    executeSubAction(new RobotCalibrationAct_TranslatePosition(CalibTrnsl(TRANSLATION_SCOPE, nominal)), channel);
    return 0;
}

int32_t DeviceConcurrentTransport::moveToTranslatedPosition(ConcurrTrnspAct_MoveToPos& action, uint32_t channel)
{
    auto* translation = signalCast<RobotCalibrationAct_TranslatePosition>(getReturnedAction(channel));
    const int32_t reply = translation != nullptr ? translation->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
    // A plain location is not approached without a translation; the job ends instead.
    if (reply != OpSeqAction::RA_DONE && targetPosition.PosState == TransportPosState::LOCATION)
    {
        action.setReply(reply);
        action.setErrorEvent(PELKO_ROBOT_CALIB_UNKNOWN);
        return STATE_POSITION_LOST;
    }
    // A functional position whose translation failed is approached at its nominal place.
    const bool translated = reply == OpSeqAction::RA_DONE && translation != nullptr;
    const Vector3 actual = translated ? translation->query.XYZ_Calib : vesselState.content.position;
    actualMachinePos = {actual.X, actual.Y, actual.Z};
    TRACE_STREAM(deviceConcurrentTransportTrace, 1, " calibrated position: " << actual.ToString());
    // Millimetres become micrometres, rounded down. A Z of 120.0 and a depth of 40.0 give a top of
    // 110000 and a bottom of 70000; the needle job adds these to its relative heights.
    zState.top = static_cast<int32_t>(std::floor(actual.Z * 1000.0)) - TOP_CLEARANCE_UM;
    zState.bottom = zState.top - static_cast<int32_t>(std::floor(vesselState.grid.depth * 1000.0));
    const int32_t posState = targetPosition.PosState;
    const bool functional = posState == TransportPosState::HOME || posState == TransportPosState::NEEDLE_MAINTENANCE ||
                            posState == TransportPosState::FCVALVE_MAINTENANCE || posState == TransportPosState::ROBOT_PARK;
    // The four places listed above, and a position without a translation, use a default RCP;
    // WASTE, NEEDLE_WASH and DRAW take the translated one like a plain location.
    const RCP rcp = functional || !translated ? RCP() : translation->rcp;
    TRACE_STREAM(deviceConcurrentTransportTrace, 1, " using RCP=" << rcp.toString());
    // The tag has to carry the location, because positionFromDTSR rebuilds the reached position
    // from the location in the transport record.
    action.CTALP.TRURCvalid = true;
    action.CTALP.TRURC = action.Target.TRURC;
    TRACE_STREAM(deviceConcurrentTransportTrace, 1, " TMC=" << action.CTALP.toString());
    // The translation belongs to the returned query action, which the next sub-action frees.
    if (translated && !translation->query.IsCalib)
        EventController::sendEventToGroup(static_cast<uint32_t>(holderECGroup), 'V', PELKO_ROBOT_CALIB_USING_UNCAL_POS, 0,
                                          0, 0);
    // An uncalibrated position is just announced by the event above and does not stop the move.
    executeSubAction(transportMoveJob(action.Target.Tool, PhysPosXYZ(actual), rcp, action.CTALP, action.NotifyExclude),
                     channel);
    return 0;
}

OpSeqActionSerial* DeviceConcurrentTransport::transportMoveJob(int32_t tool, const PhysPosXYZ& position, const RCP& rcp,
                                                               const CTALP& tag, SigConsumer* requester)
{
    std::string jobText;
    switch (tool)
    {
    case TransportPosState::TOOL_FCVALVE:
        return moveFcValveJob(position, rcp, tag, requester, jobText);
    case TransportPosState::TOOL_BEAM:
        // Held in a member because the job is given a reference to it and runs after this call
        // returns. Assigning a new translation destroys the previous one, so a beam job still
        // using that one must have ended.
        beamTranslation = std::make_unique<RobotCoordTrans_ReflectionSensorBeam>(position, rcp);
        return indicateBeamJob(*beamTranslation, tag, requester, jobText);
    // The needle is what remains here: jobMoveToPos has already refused TOOL_NONE.
    default:
        return moveNeedleJob(position, rcp, tag, requester, jobText);
    }
}

void DeviceConcurrentTransport::finishMove(ConcurrTrnspAct_MoveToPos& action, uint32_t channel)
{
    // This choice must match transportMoveJob, because the finished step is looked up by its job
    // type.
    const int32_t job = action.Target.Tool == TransportPosState::TOOL_FCVALVE ? JOB_MOVE_FCVALVE_XY
                        : action.Target.Tool == TransportPosState::TOOL_BEAM ? JOB_REFMARK_INDICATEBEAM
                                                                             : JOB_MOVE_SAMPLE_XY;
    OpSeqAction* previous = nullptr;
    auto* transport =
        signalCast<ActionDeviceTransport>(findReturnedAction(ActionDeviceTransport::classId(), job, &previous, channel));
    // The position is read from the transport's own record and not copied from the target. Without
    // a matching step it becomes the default position.
    currentPosition = transport != nullptr ? positionFromDTSR(transport->jobRecord) : TransportPosState();
    action.Reached = currentPosition;
    broadcastPosition(currentPosition, action.NotifyExclude);
    finishAction(OpSeqAction::RA_DONE, channel);
}
