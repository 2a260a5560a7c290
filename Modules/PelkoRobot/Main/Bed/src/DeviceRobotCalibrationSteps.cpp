// The calibration work of channel 1: the domains of a base one after the other, the marks of a domain
// one after the other with the store written and the fits recomputed at the end.
#include "DeviceRobotCalibration.h"

#include "CalibScope.h"
#include "OSUtilClock.h"
#include "RCSDDB.h"
#include "RTP.h"
#include "RobotCalibrationAct_CalibrateBase.h"
#include "RobotCalibrationAct_CalibrateDomain.h"
#include "RobotCalibrationAct_MeasureCalibPos.h"
#include "RobotCalibrationEngine.h"
#include "Trace.h"

namespace
{
// Only STEP_NEXT is ever set as a channel state, and its return arrives as 11. The other steps are
// values of a local variable that calibrateDomain passes through within one call.
constexpr int32_t STEP_NEXT = 10;
constexpr int32_t STEP_DONE = 20;
constexpr int32_t STEP_COMPUTE = 40;
constexpr int32_t STEP_END = 90;
constexpr int32_t VARIANT_NORMAL_ONE_ALT = 4;
constexpr int32_t VARIANT_ALL_POSES = 5;
// These two values travel in the scan command; measure compares the variant with its own constant
// for the nominal start, so both must stay equal.
constexpr int32_t VARIANT_NOMINAL_START = 6;
constexpr int32_t VARIANT_CALIBRATED_START = 7;
constexpr int32_t SCAN_HOUSING_CLOSED = 1;
constexpr int32_t SCAN_HOUSING_OPEN = 2;
constexpr int32_t SCAN_UPDATE = 4;
// A domain is calibrated from two marks or more.
constexpr int32_t MIN_DOMAIN_POINTS = 2;
}  // namespace

// Runs one domain per pass: a pass picks the domain at the current index, starts it and returns,
// and the next pass takes its reply and moves on.
void DeviceRobotCalibration::calibrateBase(RobotCalibrationAct_CalibrateBase& action, uint32_t channel, bool aborting)
{
    if (abortTest(channel, aborting))
        return;
    // The level is forced to the base before the search, so a command that came in with another
    // level still finds the base. The search is repeated on each pass.
    action.command.SL = CSL_BASE;
    CalibScope* base = findScope(action.command);
    if (base == nullptr || base->level != CSL_BASE)
    {
        finishAction(RE_NO_SCOPE, channel);
        return;
    }
    switch (getState(channel))
    {
    case 0:
        // KD 0 takes all children of the base and a positive KD the fixed pair 1 and 2. A negative
        // KD leaves the list empty, and the action then ends without starting a domain.
        action.VecDomainKeys.clear();
        if (action.command.KD == 0)
            action.VecDomainKeys = base->childKeys();
        else if (action.command.KD > 0)
            action.VecDomainKeys = {1, 2};
        // All domains are checked before the first one starts, so a base with one unsuitable
        // domain causes no movement at all. ContinueOnFailures does not lift this check.
        for (int32_t key : action.VecDomainKeys)
        {
            CalibScope* domain = engine->findByKeys({base->key, key});
            if (domain == nullptr || domain->Physical.countUsable(false) < MIN_DOMAIN_POINTS)
            {
                action.result = RE_TOO_FEW_POINTS;
                finishAction(action.result, channel);
                return;
            }
        }
        action.VecDomainKeys_CurrIdx = 0;
        break;
    case STEP_NEXT + 1:
    {
        const int32_t reply = getReturnedAction(channel)->getReply();
        // The first failure is kept as the result; later domains, good or bad, do not replace it.
        if (action.result == 0)
            action.result = reply;
        if (reply != 0 && !action.ContinueOnFailures)
        {
            finishAction(action.result, channel);
            return;
        }
        ++action.VecDomainKeys_CurrIdx;
        break;
    }
    default:
        PANIC("DeviceRobotCalibration: base calibration in an unknown step");
    }
    // Also catches an empty list, before the index is used below.
    if (action.VecDomainKeys_CurrIdx >= static_cast<int32_t>(action.VecDomainKeys.size()))
    {
        finishAction(action.result, channel);
        return;
    }
    // A base is calibrated with the service command, all poses and the housing open, whatever the
    // incoming command says about them. This fits the check above, which counts the usable marks
    // for the open housing.
    const CalibCmd command(CalibCmd::CALIBRATE_DOMAIN_SERVICE, VARIANT_ALL_POSES, SCAN_HOUSING_OPEN, CSL_DOMAIN,
                           base->key, action.VecDomainKeys[static_cast<size_t>(action.VecDomainKeys_CurrIdx)], 0, 0);
    setState(STEP_NEXT, channel);
    executeSubAction(new RobotCalibrationAct_CalibrateDomain(command, action.ContinueOnFailures), channel);
}

// The steps are a chain of ifs and not a switch, so that one call can run from the last mark
// through storing and computing to the end. The call returns early only while a mark is being
// measured.
void DeviceRobotCalibration::calibrateDomain(RobotCalibrationAct_CalibrateDomain& action, uint32_t channel,
                                             bool aborting)
{
    if (abortTest(channel, aborting))
        return;
    CalibCmd& command = action.command;
    CalibScope* domain = findScope(command);
    if (domain == nullptr || domain->level != CSL_DOMAIN)
    {
        finishAction(RE_NO_SCOPE, channel);
        return;
    }
    const bool closed = command.scanMode == SCAN_HOUSING_CLOSED;
    int32_t step = getState(channel);
    if (step == 0)
    {
        TRACE_STREAM(traceScope(), 1, ": init");
        TRACE_STREAM(traceScope(), 1, ": " << command.toString());
        switch (command.command)
        {
        // Resets the states in the scope only; neither the store nor the fits are touched.
        case CalibCmd::RESET_DOMAIN:
            domain->Physical.resetStates();
            step = STEP_END;
            break;
        case CalibCmd::CALIBRATE_DOMAIN:
        case CalibCmd::CALIBRATE_DOMAIN_SERVICE:
            // Resetting makes each mark open again, so all usable ones are measured. Continuing
            // skips this and measures only what is still open.
            domain->Physical.resetStates();
            [[fallthrough]];
        case CalibCmd::CONTINUE_EXECUTE_COMPUTE:
            // Results are collected in a copy and go back to the domain in STEP_DONE. A run that
            // stops at a failure skips that step, so its marks do not reach the domain.
            action.CalibExec.assign(domain->Physical);
            action.pointIndex = 0;
            step = STEP_NEXT;
            break;
        case CalibCmd::ONLY_COMPUTE:
            step = STEP_COMPUTE;
            break;
        default:
            step = STEP_END;
            break;
        }
    }
    else if (step == STEP_NEXT + 1)
    {
        auto* measurement = signalCast<RobotCalibrationAct_MeasureCalibPos>(getReturnedAction(channel));
        const int32_t reply = measurement->getReply();
        if (action.result == 0)
            action.result = reply;
        // A failed mark stays open in the copy. The index moves on all the same, so it is not
        // tried again in this run.
        if (reply == 0)
            action.CalibExec.put(action.pointIndex, measurement->cmr);
        ++action.pointIndex;
        step = reply != 0 && !action.ContinueOnFailures ? STEP_END : STEP_NEXT;
    }
    if (step == STEP_NEXT)
    {
        // One index covers both poses: with 3 marks, 0 to 2 are the normal poses and 3 to 5 the
        // alternate ones, so 4 means AltPose[1]. PIdx is set anew for each mark, 0 for normal and
        // 1 for alternate.
        command.PIdx = 0;
        const CMRC& exec = action.CalibExec;
        const int32_t normCount = static_cast<int32_t>(exec.NormPose.size());
        int32_t chosen = -1;
        for (int32_t i = action.pointIndex; i < normCount && chosen < 0; ++i)
        {
            const CMR& point = exec.NormPose[static_cast<size_t>(i)];
            if (point.usableFor(closed) && point.CS == CS_NONE)
                chosen = i;
        }
        // Alternate poses come only when no normal one is left. The maximum starts them at the
        // first alternate, or further on when some have been done already.
        if (chosen < 0 && (command.variant == VARIANT_NORMAL_ONE_ALT || command.variant == VARIANT_ALL_POSES))
            for (int32_t i = std::max(action.pointIndex, normCount); i < normCount * 2 && chosen < 0; ++i)
            {
                const CMR& point = exec.AltPose[static_cast<size_t>(i - normCount)];
                if (point.EAP && point.usableFor(closed) && point.CS == CS_NONE)
                {
                    chosen = i;
                    ++command.PIdx;
                }
            }
        if (chosen >= 0)
        {
            // The index of the chosen mark is kept, skipped marks included, because the returned
            // result is put back at this place.
            action.pointIndex = chosen;
            CMR point;
            exec.get(chosen, point);
            TRACE_STREAM(traceScope(), 1,
                         ": calibrate next point #" << chosen << ": CMR=(" << point.toString() << ")");
            const CalibCmd scan(CalibCmd::POINT_SCAN,
                                command.command == CalibCmd::CALIBRATE_DOMAIN_SERVICE ? VARIANT_NOMINAL_START
                                                                                       : VARIANT_CALIBRATED_START,
                                SCAN_UPDATE, command.SL, command.KB, command.KD, command.PIdx, 0);
            setState(STEP_NEXT, channel);
            executeSubAction(new RobotCalibrationAct_MeasureCalibPos(scan, point, !closed, scanSimulation), channel);
            return;
        }
        TRACE_STREAM(traceScope(), 1, ": calibrate done");
        step = STEP_DONE;
    }
    if (step == STEP_DONE)
    {
        // Reached as well when there was nothing left to measure; the data is then stored and
        // computed again. The assignment must come before the record is filled, as its points are
        // taken from the domain.
        domain->Physical.assign(action.CalibExec);
        RCSDDB record;
        record.KB = command.KB;
        record.KD = command.KD;
        record.Def = true;
        record.setTime(static_cast<uint32_t>(OSUtil::GetTime()));
        record.RFCH = closed;
        record.points.assign(domain->Physical);
        // The counts are derived from the points, so this has to follow their assignment.
        record.recount();
        record.tool = RTP::reflectionSensorDetectorTool();
        record.rcp = engine->rtc.rcp;
        TRACE_STREAM(traceScope(), 1, record.toString(""));
        const int32_t answer = updateRCSDDBToCalibStore(command, record);
        if (action.result == 0)
            action.result = answer;
        // Incomplete measurements give a nonzero answer and skip the computation, so the fits stay
        // as they were. This happens with ContinueOnFailures when a required mark has failed.
        step = answer != 0 ? STEP_END : STEP_COMPUTE;
    }
    if (step == STEP_COMPUTE)
    {
        updateEngineComputation(command);
        // The computation gives no reply of its own; its success is read from the state of the
        // domain, and an earlier failure keeps priority.
        if (domain->CalibState != CS_OK && action.result == 0)
            action.result = RE_NOT_CALIBRATED;
        step = STEP_END;
    }
    TRACE_STREAM(traceScope(), 1, ": status:" << domain->toString(1));
    // Read at the very end, so that after a computation the action reports the new state of the
    // domain; the other ways report the state as it stands.
    action.CalibTranslationUpdateResult = domain->rtc.UpdRes;
    action.CalibState = domain->CalibState;
    finishAction(action.result, channel);
}
