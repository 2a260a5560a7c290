#include "ActionDeviceTransport.h"
#include "BedConfigMgrAct_QueryVesselState.h"
#include "ConcurrTrnspAct_ControlFractionValve.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "DeviceConcurrentTransport.h"
#include "DeviceConcurrentTransportTrace.h"
#include "OpSeqActionSerial.h"
#include "Trace.h"
#include "TransportJobFactories.h"

namespace
{
constexpr int32_t STATE_TOOL = 1;
constexpr int32_t STATE_QUERY = 10;
constexpr int32_t STATE_FAILED = 81;
}  // namespace

void DeviceConcurrentTransport::jobMoveToPos(ConcurrTrnspAct_MoveToPos& action, uint32_t channel)
{
    for (;;)
    {
        switch (getState(channel))
        {
        case 0:
        {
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
            const TransportPosState expanded = expandFunctionalPosition(remapped);
            TRACE_STREAM(deviceConcurrentTransportTrace, 1, " Target position expanded=(" << expanded.toString() << ")");
            if (expanded.PosState == TransportPosState::UNKNOWN)
            {
                fail(PELKO_ROBOT_INVALID_POSITION, PELKO_ROBOT_INVALID_POSITION, channel);
                return;
            }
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
                executeSubAction(new ConcurrTrnspAct_ControlFractionValve(action.handle, true, false), channel);
                return;
            }
            setState(STATE_QUERY, channel);
            continue;
        case STATE_TOOL + 1:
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
            OpSeqAction* query = getReturnedAction(channel);
            const int32_t reply = query != nullptr ? query->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED;
            if (reply != OpSeqAction::RA_DONE)
            {
                fail(reply, PELKO_ROBOT_INVALID_POSITION, channel);
                return;
            }
            // The approach of a vessel needs the bed configuration's vessel positions and calibration.
            finishNotAvailable(channel);
            return;
        }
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
            executeSubAction(new ConcurrTrnspAct_ControlFractionValve(action.handle, true, false), channel);
            return;
        }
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
