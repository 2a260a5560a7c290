// The measurement of one reference mark: its state, a hit test or beam indication over it, or a scan by
// the robot (or its simulation) whose edge points are fitted to the mark's circles, retried from the
// fitted centre until the fit is good or the trials are used up.
#include "DeviceRobotCalibration.h"

#include "ActionDeviceTransport.h"
#include "Assertion.h"
#include "CTALP.h"
#include "CalibScope.h"
#include "CalibTrnsl.h"
#include "OpSeqActionSerial.h"
#include "ReferenceMarkCircleFit.h"
#include "ReferenceMarkPoint.h"
#include "ReferenceMarkScanData.h"
#include "ReferenceMarkScanData_ThetaScan_YTrack.h"
#include "ReferenceMarkScanData_ThetaY2DScan.h"
#include "ReferenceMarkTrack.h"
#include "ReflectionEdge.h"
#include "RobotCalibrationAct_MeasureCalibPos.h"
#include "RobotCalibrationEngine.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "RobotPose.h"
#include "Trace.h"
#include "TransportJobFactories.h"

#include <cmath>
#include <numbers>

namespace
{
// A sub action's return is handled one above the state that was set, so 11 follows a scan and 21 a
// hit test. Neighbouring step values therefore need a gap of at least two.
constexpr int32_t STEP_SCAN = 10;
constexpr int32_t STEP_HIT = 20;
constexpr int32_t VARIANT_NOMINAL_START = 6;
constexpr int32_t SCAN_UPDATE = 4;
// The scan's mark size and the offset of the simulated edges from the mark's radius.
constexpr double SCAN_SIZE_UM = 1000.0;
// In millimetres, as RN is: a mark with RN 2.0 gets simulated edges at the radii 2.1 and 1.9.
constexpr double SIMULATED_EDGE_OFFSET_MM = 0.1;
// scanTrial turns by a fixed quarter circle per step, so four steps make exactly one turn; another
// count needs another angle there.
constexpr int32_t SIMULATED_ANGLES = 4;
// The scope of the graphs of the scans.
TraceScope graphScope("DeviceRobotCalibrationGraph");

// The detector over the position in the point's pose.
RobotCoordTrans_ReflectionSensorDetector DetectorOver(const Vector3& position, const CMR& point, const RCP& rcp)
{
    // The pose comes from the mark and not from the command, so a mark with EAP set is approached
    // in the inverse pose for scans, hit tests and beam indication alike.
    PhysPosXYZ xyz(position);
    xyz.poseSelector = point.EAP ? POSE_YT_INVERSE : POSE_YT_AUTO;
    return RobotCoordTrans_ReflectionSensorDetector(xyz, rcp);
}

// The scan data of the transport job inside the returned sequence: the data the transport collected;
// null (after the panic) when the sequence holds no such job.
ReferenceMarkScanData* ReturnedScanData(OpSeqAction* returned, int32_t job)
{
    // The job number has to be the one the sequence was built with, otherwise the search finds
    // nothing. The pointer handed back is the job's own; the callers read it at once and do not
    // keep it.
    auto* sequence = signalCast<OpSeqActionComposite>(returned);
    auto* transportJob = sequence == nullptr ? nullptr
                                             : signalCast<ActionDeviceTransport_ScanRefMark>(sequence->findAction(
                                                   ActionDeviceTransport_ScanRefMark::classId(), job, nullptr));
    if (transportJob == nullptr || transportJob->RefMarkScanData == nullptr)
    {
        PANIC("DeviceRobotCalibration: the returned sequence holds no mark job");
        return nullptr;
    }
    return transportJob->RefMarkScanData;
}

// Hands back the whole request rather than the position alone, because callers need isCalib()
// beside XYZ_Calib to tell whether a calibration was applied.
CalibTrnsl DomainTranslation(const Vector3& nominal, bool simulated)
{
    CalibTrnsl request(CSL_DOMAIN, nominal);
    request.AllowScopeLevelFallB = true;
    request.UseRobotSimul = simulated;
    RobotCalibrationEngine::instance().translate(request);
    return request;
}
}  // namespace

// Runs once to start the command and again when the sub action has returned; the state of the
// channel tells the two apart. What has to survive in between is therefore kept in the action: the
// start position, the robot's parameters, the trial index and the scan data.
void DeviceRobotCalibration::measure(RobotCalibrationAct_MeasureCalibPos& action, uint32_t channel, bool aborting)
{
    if (abortTest(channel, aborting))
        return;
    CalibCmd& command = action.command;
    CMR& point = action.cmr;
    switch (getState(channel))
    {
    case 0:
        switch (command.command)
        {
        // A status query moves nothing; it traces the mark as the action carries it and replies 0.
        case CalibCmd::POINT_CHECK_STATUS:
            TRACE_STREAM(traceScope(), 1, ": query: CMR=(" << point.toString() << ")");
            finishAction(0, channel);
            return;
        case CalibCmd::POINT_SCAN:
        case CalibCmd::POINT_SCAN_FORCE:
            TRACE_STREAM(traceScope(), 1, ": measure: " << point.toString());
            // The parameters are copied once per command, so all trials of a mark are aimed with
            // the same ones even if the engine's change meanwhile.
            action.RCP_curr = engine->rtc.rcp;
            action.ScanTrialIdx = 0;
            // A mark already measured ends a plain scan with reply 0 and its stored position. The
            // forced scan goes on from that position instead, with IsCalibrated set, which lets
            // scanTrial choose the update mode.
            if (point.CS == CS_OK)
            {
                TRACE_STREAM(traceScope(), 1, " -> already measured");
                action.CalibPoint_XYZ_Act_curr = point.XYZ_Act;
                action.IsCalibrated = true;
                if (command.command == CalibCmd::POINT_SCAN)
                {
                    TRACE_STREAM(traceScope(), 1, " --> do nothing");
                    finishAction(0, channel);
                    return;
                }
                TRACE_STREAM(traceScope(), 1, " --> force measuring");
            }
            else if (point.CS == CS_NONE)
            {
                TRACE_STREAM(traceScope(), 1, " -> not yet measured");
                // This variant ignores an existing calibration for the start position, and
                // scanTrial never uses the update mode for it.
                if (command.variant == VARIANT_NOMINAL_START)
                {
                    TRACE_STREAM(traceScope(), 1, " --> starting with nominal position (forced)");
                    action.CalibPoint_XYZ_Act_curr = point.XYZ_Nom;
                }
                else
                {
                    const CalibTrnsl start = DomainTranslation(point.XYZ_Nom, false);
                    if (start.isCalib())
                        TRACE_STREAM(traceScope(), 1,
                                     " --> starting with prelim translation: CTT=(" << start.toString() << ")");
                    else
                        TRACE_STREAM(traceScope(), 1, " --> starting with nominal position (no calib available)");
                    // IsCalibrated follows the translation, because a start without calibration
                    // must be scanned in the robust mode.
                    action.CalibPoint_XYZ_Act_curr = start.XYZ_Calib;
                    action.IsCalibrated = start.isCalib();
                }
            }
            else
            {
                // A mark that is neither measured nor still open cannot be scanned, not even with
                // the forced command.
                finishAction(RE_POINT_NOT_FOUND, channel);
                return;
            }
            // From here scanTrial is in charge: it either leaves a scan running and the state set,
            // or, in simulation, finishes the action before it returns.
            scanTrial(action, channel);
            return;
        case CalibCmd::POINT_HIT_TEST:
        // The command after the hit test indicates the beam. Both share the choice of the aim and
        // differ only in the job that is run.
        case CalibCmd::POINT_HIT_TEST + 1:
        {
            TRACE_STREAM(traceScope(), 1,
                         ": hittest/indicate beam: " << point.toString() << "\n mode=" << command.Prm1);
            action.CalibPoint_XYZ_Act_curr = point.XYZ_Nom;
            action.RCP_curr = engine->rtc.rcp;
            // The recomputation for the current parameters is done on a copy, so the mark in the
            // action keeps its values. Whether the mark counts as measured is asked of the copy
            // afterwards.
            CMR copy = point;
            copy.recomputeActual(action.RCP_curr);
            TRACE_STREAM(traceScope(), 1, " recomputed for current RCP: " << copy.toString());
            const bool measured = copy.CS == CS_OK;
            // Nominal is the fallback for a mode that cannot be met: Prm1 2 on an unmeasured mark
            // aims at the nominal position and comes back as 0. Modes 4 and 5 aim like 0 and 1 and
            // differ only in the source reported.
            int32_t source = 0;
            const char* name = "nominal";
            Vector3 aim = point.XYZ_Nom;
            if (command.Prm1 == 1 && measured)
            {
                source = 1, name = "actual fit", aim = copy.XYZ_Act;
            }
            else if (command.Prm1 == 2 && measured)
            {
                source = 2, name = "actual mean", aim = copy.XYZ_ActMean;
            }
            else if (command.Prm1 == 3)
            {
                const CalibTrnsl calibrated = DomainTranslation(point.XYZ_Nom, false);
                if (calibrated.isCalib())
                    source = 3, name = "domain-calibrated", aim = calibrated.XYZ_Calib;
            }
            else if (command.Prm1 == 4)
                source = 4, name = "nominal from store";
            else if (command.Prm1 == 5 && measured)
            {
                source = 5, name = "actual fit from store", aim = copy.XYZ_Act;
            }
            TRACE_STREAM(traceScope(), 1, " using " << name);
            // The requested mode is overwritten with the source really used, so the sender can see
            // a fallback in the finished action.
            command.Prm1 = source;
            action.CalibPoint_XYZ_Act_curr = aim;
            // The scan data belongs to the action and not to this call, since the job built from
            // it runs on after the return. RN is in millimetres and the scan data takes
            // micrometres, so 2.0 becomes 2000.
            action.scanData = std::make_unique<ReferenceMarkScanData>(
                ReferenceMarkScanData::KIND_PLAIN, DetectorOver(aim, point, action.RCP_curr), point.RN * 1000.0);
            std::string jobText;
            OpSeqActionSerial* job = nullptr;
            if (command.command == CalibCmd::POINT_HIT_TEST)
            {
                TRACE_STREAM(traceScope(), 1, ": -> hit-test: CalibPoint_XYZ_Act_curr=" << aim.ToString());
                job = hitTestJob(*action.scanData, CTALP(), nullptr, jobText);
            }
            else
            {
                TRACE_STREAM(traceScope(), 1, ": -> indicate beam: CalibPoint_XYZ_Act_curr=" << aim.ToString());
                job = indicateBeamJob(*action.scanData, CTALP(), nullptr, jobText);
            }
            // The state is set before the sub action is handed over, so that its return is met by
            // STEP_HIT + 1.
            setState(STEP_HIT, channel);
            executeSubAction(job, channel);
            return;
        }
        default:
            finishAction(RE_BAD_PARAMETER, channel);
            return;
        }
    case STEP_SCAN + 1:
    {
        OpSeqAction* returned = getReturnedAction(channel);
        if (returned->getReply() != 0)
        {
            // The reply of the action that failed inside the sequence is preferred, as it names
            // the cause more closely; the sequence's own reply serves when none is found.
            OpSeqAction* failed = getFailedReturnedAction(channel);
            finishAction(failed != nullptr ? failed->getReply() : returned->getReply(), channel);
            return;
        }
        ReferenceMarkScanData* scanned = ReturnedScanData(returned, JOB_REFMARK_SCAN);
        if (scanned == nullptr)
        {
            finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
            return;
        }
        std::vector<ReferenceMarkPoint> points;
        // The line number counts tracks, also those without edges, so a point's line stays the
        // index of its track.
        int32_t line = 0;
        for (const auto& track : scanned->tracks())
        {
            for (const ReflectionEdge& edge : track->edges())
            {
                // Only X and Y go into the fit; evaluateScan puts the nominal Z back. The fields
                // have the same order as in the simulation: direction flag, line, kind of edge, X
                // and Y.
                const Vector3 position = edge.cartesian.toVector();
                points.push_back({edge.direction == -1 ? 1 : 0, line, edge.rising, position.X, position.Y});
            }
            ++line;
        }
        evaluateScan(action, points, channel);
        return;
    }
    case STEP_HIT + 1:
    {
        OpSeqAction* returned = getReturnedAction(channel);
        const int32_t reply = returned->getReply();
        if (reply == 0)
        {
            // The job number must match the one chosen at the start, or the returned sequence is
            // searched for the wrong job.
            const int32_t job =
                command.command == CalibCmd::POINT_HIT_TEST ? JOB_REFMARK_HITTEST : JOB_REFMARK_INDICATEBEAM;
            const ReferenceMarkScanData* scanned = ReturnedScanData(returned, job);
            if (scanned == nullptr)
            {
                finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
                return;
            }
            // Reply 0 only says that the job ran; whether the beam met the mark is told by Hit,
            // which a failed job leaves untouched.
            action.Hit = scanned->hit != 0;
            TRACE_STREAM(traceScope(), 1, ": -> hit: " << (action.Hit ? 1 : 0));
        }
        finishAction(reply, channel);
        return;
    }
    default:
        PANIC("DeviceRobotCalibration: measurement in an unknown step");
    }
}

// Needs CalibPoint_XYZ_Act_curr and RCP_curr to be set. It is called for the first trial by
// measure and for each further one by evaluateScan.
void DeviceRobotCalibration::scanTrial(RobotCalibrationAct_MeasureCalibPos& action, uint32_t channel)
{
    const CMR& point = action.cmr;
    TRACE_STREAM(traceScope(), 1,
                 ": -> scan #" << action.ScanTrialIdx
                               << ": CalibPoint_XYZ_Act_curr=" << action.CalibPoint_XYZ_Act_curr.ToString());
    if (action.RobotScanSimulation)
    {
        // The simulated mark lies at the translated nominal position, independent of the start
        // position of the trial. No sub action runs, so evaluateScan is called directly, and a
        // retry nests the calls, bounded by scanTrialLimit.
        const Vector3 centre = DomainTranslation(point.XYZ_Nom, true).XYZ_Calib;
        std::vector<ReferenceMarkPoint> points;
        for (int32_t second = 0; second < 2; ++second)
        {
            const double radius = point.RN + (second == 0 ? SIMULATED_EDGE_OFFSET_MM : -SIMULATED_EDGE_OFFSET_MM);
            for (int32_t i = 0; i < SIMULATED_ANGLES; ++i)
            {
                const double angle = i * std::numbers::pi / 2.0;
                // The first two angles get the direction flag 1 and the others 0, and each angle
                // is a line of its own with one point per circle: eight points in all. With RN 2.0
                // the second angle gives Y offsets of 2.1 and 1.9.
                points.push_back({i < 2 ? 1 : 0, i, second, centre.X + radius * std::cos(angle),
                                  centre.Y + radius * std::sin(angle)});
            }
        }
        evaluateScan(action, points, channel);
        return;
    }
    TRACE_STREAM(traceScope(), 1,
                 ": scan action parameters: \n " << action.command.toString() << "\n PathControl_AllowOpenHousing="
                                                 << (action.PathControl_AllowOpenHousing ? 1 : 0));
    const RobotCoordTrans_ReflectionSensorDetector centre =
        DetectorOver(action.CalibPoint_XYZ_Act_curr, point, action.RCP_curr);
    const double radius = point.RN * 1000.0;
    if (scanAlgorithm == 1)
    {
        // All three conditions have to hold for the update mode. Marks of the service calibration
        // fail the first, as they are sent with the nominal start variant, and are scanned in the
        // robust mode although their scanMode asks for an update.
        const bool update = action.command.variant != VARIANT_NOMINAL_START && action.command.scanMode == SCAN_UPDATE &&
                            action.IsCalibrated;
        TRACE_STREAM(traceScope(), 1, ": scanMode=" << (update ? "update" : "robust"));
        // Each trial replaces the scan data of the one before, because the centre has moved. The
        // two kinds take the radius at different places, here second and below last.
        action.scanData = std::make_unique<ReferenceMarkScanData_ThetaY2DScan>(centre, radius, update ? 1 : 0, 15, 3.0,
                                                                               8, SCAN_SIZE_UM, 3.0, 3.0);
    }
    else
        action.scanData = std::make_unique<ReferenceMarkScanData_ThetaScan_YTrack>(centre, 25, 9, SCAN_SIZE_UM, 10.0,
                                                                                   radius);
    std::string jobText;
    setState(STEP_SCAN, channel);
    executeSubAction(scanJob(*action.scanData, action.PathControl_AllowOpenHousing, CTALP(), nullptr, jobText),
                     channel);
}

// The common end of real and simulated scans: it finishes the action or starts the next trial, so
// callers must return right after it.
void DeviceRobotCalibration::evaluateScan(RobotCalibrationAct_MeasureCalibPos& action,
                                          const std::vector<ReferenceMarkPoint>& points, uint32_t channel)
{
    CMR& point = action.cmr;
    ReferenceMarkCircleFit evaluator(point.RN, evaluatorThreshold, evaluatorTolerance);
    action.RMEEvalStatus = evaluator.run(points.data(), static_cast<int32_t>(points.size()));
    // The fit is made in the plane, so the height is not measured and stays the nominal one.
    const Vector3 fitted(evaluator.resultCentre().x, evaluator.resultCentre().y, point.XYZ_Nom.Z);
    const Vector3 mean(evaluator.currentMean().x, evaluator.currentMean().y, point.XYZ_Nom.Z);
    // Stored before the status is looked at, because the next trial starts from this centre even
    // when the fit was not good enough.
    action.CalibPoint_XYZ_Act_curr = fitted;
    TRACE_STREAM(traceScope(), 1,
                 ": -> eval #" << action.ScanTrialIdx << ": EvalStatus="
                               << ReferenceMarkCircleFit::resultName(action.RMEEvalStatus)
                               << ", AutoAdaptedFitTrialCount=" << evaluator.refitCount()
                               << "\n CalibPoint_XYZ_Act_curr=" << fitted.ToString() << "\n ActMean=" << mean.ToString());
    TRACE_STREAM(graphScope, 1,
                 "Graph of measurement/evaluation of scan at CMR=(" << point.toString() << ")\nN: Nom= "
                                                                    << point.XYZ_Nom.ToString() << "\nE: Eval="
                                                                    << fitted.ToString() << "\nM: Mean="
                                                                    << mean.ToString());
    if (action.scanData != nullptr && !action.RobotScanSimulation)
        action.scanData->traceGraph();
    switch (action.RMEEvalStatus)
    {
    case 0:
    // Too few points end the measurement without another trial, whatever number of trials is left.
    case ReferenceMarkCircleFit::To_Less_DataPointsForMean:
        finishAction(RE_MEASUREMENT_INCOMPLETE, channel);
        return;
    case ReferenceMarkCircleFit::Fit_Converg_Ok:
        // The result goes into the action's own mark, from where calibrateDomain takes it over
        // when the reply is 0.
        point.setMeasured(fitted, mean, RCP::zero(), evaluator.rmsResidual());
        TRACE_STREAM(traceScope(), 1, ": -> calib-result: CMR=(" << point.toString() << ")");
        finishAction(0, channel);
        return;
    default:
        // The limit counts the first trial too: with a limit of 3 the trials 0, 1 and 2 are run,
        // and the index reaching 3 ends the measurement.
        if (++action.ScanTrialIdx < scanTrialLimit)
        {
            scanTrial(action, channel);
            return;
        }
        finishAction(RE_MEASUREMENT_FAILED, channel);
        return;
    }
}
