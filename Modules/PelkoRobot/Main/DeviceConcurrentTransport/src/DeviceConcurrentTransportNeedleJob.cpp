/*
 * Moves the needle along the Z axis and keeps zState in step with it. After the checks of state 0
 * the job turns relative heights into absolute ones, starts one Z-axis action and comes back in
 * the state after the one that started it. The outcomes of that action meet in STATE_RESULT, which
 * updates zState. Heights relative to a vessel rely on zState.top and zState.bottom, which the
 * arm's move job sets, so such a move has to come first.
 */
#include "ActionDeviceZAxis.h"
#include "ConcurrTrnspAct_MoveToolNeedle.h"
#include "DeviceConcurrentTransport.h"
#include "DeviceConcurrentTransportTrace.h"
#include "DeviceZAxis.h"
#include "Trace.h"

namespace
{
// Each start state leaves its value + 1 free, because the job comes back there when the Z-axis
// action ends.
constexpr int32_t STATE_MOVE = 20;
constexpr int32_t STATE_BOTTOM_SENSE = 40;
constexpr int32_t STATE_HOME = 80;
constexpr int32_t STATE_RESULT = 90;
constexpr int32_t BLOCK_TIMEOUT_MS = 5000;
}  // namespace

void DeviceConcurrentTransport::jobNeedle(ConcurrTrnspAct_MoveToolNeedle& action, uint32_t channel)
{
    // Result is worked on in place and must already hold the command's values, since offsets are
    // added to it; Cmd stays as it was sent.
    ZAxisNcbCmd& result = action.Result;
    for (;;)
    {
        switch (getState(channel))
        {
        case 0:
            // Every sub-command without a move of its own queries, a negative one too.
            if (action.Cmd.SubCmd <= ZAxisNcbCmd::QUERYPOS)
            {
                // This is the remembered height, read without access and without asking the axis.
                result.ZPos_um = zState.current;
                finishAction(OpSeqAction::RA_DONE, channel);
                return;
            }
            if (!ensureAccess(action))
            {
                fail(PELKO_ROBOT_ACCESS_DENIED, PELKO_ROBOT_ACCESS_DENIED, channel);
                return;
            }
            if (currentPosition.Tool != TransportPosState::TOOL_NEEDLE)
            {
                fail(PELKO_ROBOT_INVALID_TOOL, PELKO_ROBOT_INVALID_TOOL, channel);
                return;
            }
            TRACE_STREAM(deviceConcurrentTransportTrace, 1,
                         " Vessel top at    " << zState.top << "um\n Vessel bottom at " << zState.bottom
                                              << "um\n Cmd:    " << action.Cmd.toString());
            switch (action.Cmd.SubCmd)
            {
            case ZAxisNcbCmd::MOVETOZPOS:
                setState(STATE_MOVE, channel);
                break;
            case ZAxisNcbCmd::MOVETOZPOS_RELTOTOP:
                // With the top at 110000, a relative height of -5000 becomes 105000.
                result.ZPos_um += zState.top;
                setState(STATE_MOVE, channel);
                break;
            case ZAxisNcbCmd::MOVETOZPOSABOVEBOTTOM_RELTOTOP:
                result.ZPos_um += zState.top;
                // The lowest sensing height moves by the same offset as the target; otherwise the
                // two would be measured from different origins.
                result.ZPosBtmSenseLowest_um += zState.top;
                setState(STATE_BOTTOM_SENSE, channel);
                break;
            case ZAxisNcbCmd::MOVETOZPOSABOVEBOTTOM_RELTOBOTTOM:
                result.ZPos_um += zState.bottom;
                result.ZPosBtmSenseLowest_um += zState.bottom;
                setState(STATE_BOTTOM_SENSE, channel);
                break;
            // Whatever sub-command is left homes the needle, and Result is rewritten to show that.
            default:
                result.SubCmd = ZAxisNcbCmd::HOMEPOS;
                setState(STATE_HOME, channel);
                break;
            }
            TRACE_STREAM(deviceConcurrentTransportTrace, 1, " Move:   " << result.toString());
            continue;
        case STATE_MOVE:
            executeSubAction(new ActionDeviceZAxis(&DeviceZAxis::instance(), ActionDeviceZAxis::JOB_MOVE_TO_POS,
                                                   result.ZPos_um, result.Speed_mmps, result.Current_mA, 0, 0, 0, 0,
                                                   BLOCK_TIMEOUT_MS, false),
                             channel);
            return;
        case STATE_BOTTOM_SENSE:
            executeSubAction(new ActionDeviceZAxis(&DeviceZAxis::instance(), ActionDeviceZAxis::JOB_BOTTOM_SENSE,
                                                   result.ZPos_um, result.Speed_mmps, result.Current_mA,
                                                   result.ZPosBtmSenseLowest_um, result.ZPosBtmSenseFinalRel_um,
                                                   result.SpeedBtmSense_mmps, result.CurrentBtmSense_mA,
                                                   BLOCK_TIMEOUT_MS, false),
                             channel);
            return;
        case STATE_HOME:
            executeSubAction(new ActionDeviceZAxis(&DeviceZAxis::instance(), ActionDeviceZAxis::JOB_HOME, 0, -1, -1, 0,
                                                   1000, -1, -1, BLOCK_TIMEOUT_MS, false),
                             channel);
            return;
        case STATE_MOVE + 1:
        case STATE_BOTTOM_SENSE + 1:
        case STATE_HOME + 1:
        {
            auto* z = signalCast<ActionDeviceZAxis>(getReturnedAction(channel));
            // Without the returned action there is no measured height to take over, so just the
            // failure is noted.
            if (z == nullptr)
            {
                action.setReply(OpSeqAction::RE_DEPENDENT_ACTION_FAILED);
                setState(STATE_RESULT, channel);
                continue;
            }
            action.traceList.appendAll(z->traceList);
            action.setReply(z->getReply());
            result.ZPosAct_um = z->zPosAct_um;
            // The other jobs sense no bottom, so these fields of Result keep their earlier values.
            if (z->job == ActionDeviceZAxis::JOB_BOTTOM_SENSE)
            {
                result.ZBottom_um = z->zBottom_um;
                result.FoundBottom = z->foundBottom;
            }
            setState(STATE_RESULT, channel);
            continue;
        }
        case STATE_RESULT:
            TRACE_STREAM(deviceConcurrentTransportTrace, 1, " Result: " << result.toString());
            if (action.getReply() != OpSeqAction::RA_DONE)
            {
                // After a failure the height is uncertain: current keeps its last good value, but
                // StateOK marks it as unreliable. The axis's own reply is replaced by
                // RE_CMD_FAILED, while its trace entries have been kept.
                zState.StateOK = false;
                zState.StateRetracted = false;
                action.traceList.append(ActionTraceEntry(ConcurrentTransportAction::RE_CMD_FAILED,
                                                         PELKO_ROBOT_MOVE_FAILURE, 0));
                finishAction(ConcurrentTransportAction::RE_CMD_FAILED, channel);
                return;
            }
            zState.current = result.ZPosAct_um;
            zState.StateOK = true;
            // Reaching the limit exactly counts as retracted: with a limit of 100000, 100000 does
            // and 99999 does not.
            zState.StateRetracted = zState.current >= zState.retracted;
            finishAction(OpSeqAction::RA_DONE, channel);
            return;
        default:
            PANIC("DeviceConcurrentTransport: needle job in an unknown state");
            return;
        }
    }
}
