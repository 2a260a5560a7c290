/*
 * Runs a calibration job in two passes: state 0 checks access and starts a sub-action, and a later
 * state collects its return. The action carries either a calibration job, which takes precedence,
 * or a single command, and each has its own base state. Results of a command are copied into the
 * action, from which closeJob answers a calibration test.
 */
#include "CalibJob.h"
#include "ConcurrTrnspAct_CalibCmd.h"
#include "DeviceConcurrentTransport.h"
#include "DeviceConcurrentTransportTrace.h"
#include "RobotCalibrationAct_Command.h"
#include "RobotCalibrationAct_ProcessCalibJob.h"
#include "Trace.h"

namespace
{
// setState stores the base value, and the sub-action's return is handled one higher: 20 in case
// 21, 40 in case 41.
constexpr int32_t STATE_COMMAND = 20;
constexpr int32_t STATE_CALIB_JOB = 40;
// The selector with which a client's calibration job is processed.
constexpr int32_t CALIB_JOB_SELECTOR = 1;
}  // namespace

void DeviceConcurrentTransport::jobCalib(ConcurrTrnspAct_CalibCmd& action, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
        // A calibration moves the arm: never while the valve collects.
        if (!ensureAccess(action) || valveOpen)
        {
            // With an open valve, ensureAccess may already have issued a temporary handle; fail
            // leads to closeJob, which returns it.
            fail(PELKO_ROBOT_ACCESS_DENIED, PELKO_ROBOT_ACCESS_DENIED, channel);
            return;
        }
        if (action.calibJob)
        {
            // Traced first, because std::move below gives the job away.
            TRACE_STREAM(deviceConcurrentTransportTrace, 1, "job: " << action.calibJob->toString());
            setState(STATE_CALIB_JOB, channel);
            executeSubAction(new RobotCalibrationAct_ProcessCalibJob(std::move(action.calibJob), CALIB_JOB_SELECTOR),
                             channel);
            return;
        }
        TRACE_STREAM(deviceConcurrentTransportTrace, 1, action.calibCmd.toString());
        setState(STATE_COMMAND, channel);
        executeSubAction(new RobotCalibrationAct_Command(action.calibCmd), channel);
        return;
    case STATE_COMMAND + 1:
    {
        auto* returned = signalCast<RobotCalibrationAct_Command>(getReturnedAction(channel));
        if (returned == nullptr)
        {
            finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
            return;
        }
        // Copied before finishAction, since closeJob reads Hit and the update result from the
        // action.
        action.calibCmd = returned->command;
        action.CalibTranslationUpdateResult = returned->CalibTranslationUpdateResult;
        action.CalibState = returned->CalibState;
        action.cmr = returned->cmr;
        action.Hit = returned->Hit;
        TRACE_STREAM(deviceConcurrentTransportTrace, 1,
                     "CalibTranslationUpdateResult=" << action.CalibTranslationUpdateResult << "\nCalibState="
                                                     << action.CalibState << "\nCMR=(" << action.cmr.toString()
                                                     << ")\nHit=" << action.Hit);
        finishAction(returned->getReply(), channel);
        return;
    }
    case STATE_CALIB_JOB + 1:
    {
        // Only the reply is needed here, so the general action type is enough.
        OpSeqAction* returned = getReturnedAction(channel);
        finishAction(returned != nullptr ? returned->getReply() : OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    default:
        PANIC("DeviceConcurrentTransport: calibration job in an unknown state");
        return;
    }
}
