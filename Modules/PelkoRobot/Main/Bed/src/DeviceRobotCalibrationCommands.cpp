// The calibration device's instrument commands, answered at once, and the step machine of the
// calibration commands that the concurrent transport and the device itself send as actions.
#include "DeviceRobotCalibration.h"

#include "Angles.h"
#include "CARegUpdateJob.h"
#include "CalibScope.h"
#include "CalibTrnsl.h"
#include "DeviceRobotCalibStore.h"
#include "RCSDDB.h"
#include "CARegEntry.h"
#include "RegistryEntries.h"
#include "RobotCalibrationAct_CalibrateBase.h"
#include "RobotCalibrationAct_CalibrateDomain.h"
#include "RobotCalibrationAct_Command.h"
#include "RobotCalibrationAct_MeasureCalibPos.h"
#include "RobotCalibrationEngine.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>

namespace
{
// The values are the token numbers of incoming signals, so they must stay as they are.
// handleTotabSignal takes the range from the first to the last and leaves out the two gaps, 17420
// and 17425; a token added outside the range needs that test changed too.
enum Token : int32_t
{
    TOKEN_PRM_QUERY = 17413,
    TOKEN_PRM = 17414,
    TOKEN_SCANSIM_PRM = 17415,
    TOKEN_SCANSIM_PRM_QUERY = 17416,
    TOKEN_COORD_QUERY = 17417,
    TOKEN_SCPCRD_QUERY = 17418,
    TOKEN_RANGE_QUERY = 17419,
    TOKEN_SCANSIM = 17421,
    TOKEN_SCANSIM_QUERY = 17422,
    TOKEN_CALIB_QUERY = 17423,
    TOKEN_POINT_QUERY = 17424,
    TOKEN_SCANSIM_MODE = 17426,
    TOKEN_SCANSIM_MODE_QUERY = 17427,
    TOKEN_IGNORE = 17428,
    TOKEN_IGNORE_QUERY = 17429,
};

// Each value is the step set before a sub action starts, and its result is handled one step later:
// 40 starts the base calibration and 41 reads its reply. The values must stay far enough apart
// that no such follow-up step meets another start step.
constexpr int32_t STEP_CALIBRATE_BASE = 40;
constexpr int32_t STEP_CALIBRATE_DOMAIN = 60;
constexpr int32_t STEP_POINT = 80;
// The limits of a transform given on the command line: degrees, millimetres.
constexpr double PHI_LIMIT_DEG = 10.0;
constexpr double OFFSET_LIMIT_MM = 15.0;
constexpr int32_t MAX_IGNORE_MODE = 2;
// The point commands take the store's copy of the point with these Prm1 values.
constexpr int32_t PRM1_STORED_POINT = 4;
// With 5 the measured record also goes back into the scope's physical points, with 4 it does not;
// see the step after the measurement.
constexpr int32_t PRM1_STORED_POINT_KEPT = 5;

// The transform of up to three values of the argument: Phi (degrees), Off_x, Off_y, limited; 0 missing.
NomToRobot TransformArgument(TotabSignal& signal, uint32_t index)
{
    // Missing values become 0 and the limit is applied in the units of the command line, before
    // the angle is converted. The input 12 and 3 gives Phi 10 degrees, about 0.1745 rad, Off_x 3
    // mm and Off_y 0.
    const int32_t given = signal.repeatCount(index);
    auto value = [&](int32_t rep, double limit) {
        const double v = rep < given ? signal.getFloat(index, static_cast<uint32_t>(rep)) : 0.0;
        return std::clamp(v, -limit, limit);
    };
    NomToRobot transform;
    transform.set(DegToRad(value(0, PHI_LIMIT_DEG)), value(1, OFFSET_LIMIT_MM), value(2, OFFSET_LIMIT_MM));
    return transform;
}

void AnswerTransform(TotabSignal& signal, uint32_t index, const NomToRobot& transform)
{
    // Mirrors TransformArgument: the angle goes out in degrees and the three values are
    // repetitions 0 to 2 of one argument, so an answer can be given back as input.
    signal.setFloat(static_cast<float>(RadToDeg(transform.Phi)), index, 0);
    signal.setFloat(static_cast<float>(transform.Off_x), index, 1);
    signal.setFloat(static_cast<float>(transform.Off_y), index, 2);
}

CalibCmd ScopeArguments(TotabSignal& signal)
{
    // Level, base key and domain key are the first three arguments of each command that names a
    // scope, which is why the further arguments of those commands start at index 3.
    return CalibCmd(0, 0, 0, signal.getInt(0, 0), signal.getInt(1, 0), signal.getInt(2, 0), 0, 0);
}
}  // namespace

bool DeviceRobotCalibration::handleTotabSignal(TotabSignal* signal)
{
    // Returning false leaves a foreign signal untouched for the caller to deal with. After true
    // the signal has gone back to its sender and must not be used any more.
    if (signal->getToken() < TOKEN_PRM_QUERY || signal->getToken() > TOKEN_IGNORE_QUERY ||
        signal->getToken() == 17420 || signal->getToken() == 17425)
        return false;
    const int32_t reply = answerCommand(*signal);
    signal->setReplyCode(reply);
    // The acknowledgement follows from the reply: 1 for reply 0, and 0 for every error code.
    signal->setAck(reply == 0 ? 1 : 0);
    signal->ReturnToSender();
    return true;
}

int32_t DeviceRobotCalibration::answerCommand(TotabSignal& signal)
{
    // This first switch holds the commands that need no scope looked up: the device-wide settings
    // and the two translations. The rest fall through to the scope lookup, so a new command
    // without scope arguments belongs here, or its first values would be read as level and keys.
    switch (signal.getToken())
    {
    case TOKEN_SCANSIM:
        scanSimulation = signal.getInt(0, 0) != 0;
        return 0;
    case TOKEN_SCANSIM_QUERY:
        signal.setInt(scanSimulation ? 1 : 0, 0, 0);
        return 0;
    case TOKEN_IGNORE:
    {
        const int32_t mode = signal.getInt(0, 0);
        // A refused mode leaves the old one in force. Modes 0 to 2 are told apart in
        // translatePosition.
        if (mode < 0 || mode > MAX_IGNORE_MODE)
            return RE_BAD_PARAMETER;
        ignoreMode = mode;
        return 0;
    }
    case TOKEN_IGNORE_QUERY:
        signal.setInt(ignoreMode, 0, 0);
        return 0;
    case TOKEN_COORD_QUERY:
        return answerTranslation(signal, false);
    case TOKEN_SCPCRD_QUERY:
        return answerTranslation(signal, true);
    default:
        break;
    }
    // From here on each command works on one scope, and an unknown level or key ends it before the
    // second switch dereferences the pointer.
    CalibScope* scope = findScope(ScopeArguments(signal));
    if (scope == nullptr)
        return RE_NO_SCOPE;
    switch (signal.getToken())
    {
    case TOKEN_PRM_QUERY:
        AnswerTransform(signal, 3, scope->rtc.DHRobotTransform);
        return 0;
    case TOKEN_PRM:
        // The new transform goes in through the scope's method, while the simulated one below is a
        // plain assignment to a field.
        scope->setTransform(TransformArgument(signal, 3));
        return 0;
    case TOKEN_SCANSIM_PRM:
        scope->RobotSimul = TransformArgument(signal, 3);
        return 0;
    case TOKEN_SCANSIM_PRM_QUERY:
        AnswerTransform(signal, 3, scope->RobotSimul);
        return 0;
    case TOKEN_RANGE_QUERY:
    {
        // The corners take one argument each, 3 to 6, unlike the transforms, which put three
        // values into one argument.
        const auto [lo, hi] = scope->range.corners();
        signal.setFloat(static_cast<float>(lo.X), 3, 0);
        signal.setFloat(static_cast<float>(lo.Y), 4, 0);
        signal.setFloat(static_cast<float>(hi.X), 5, 0);
        signal.setFloat(static_cast<float>(hi.Y), 6, 0);
        return 0;
    }
    case TOKEN_CALIB_QUERY:
        signal.setInt(scope->rtc.UpdRes, 3, 0);
        return 0;
    case TOKEN_POINT_QUERY:
    {
        // The index counts from 0 through the computational normal poses and is not a point's PID.
        // With 5 poses, 0 to 4 are answered, and 5 or a negative index gives RE_NO_POINT_AT_INDEX.
        const int32_t index = signal.getInt(3, 0);
        if (index < 0 || index >= static_cast<int32_t>(scope->Computational.NormPose.size()))
            return RE_NO_POINT_AT_INDEX;
        const CMR& point = scope->Computational.NormPose[static_cast<size_t>(index)];
        signal.setInt(point.CS, 4, 0);
        signal.setFloat(static_cast<float>(point.XYZ_Nom.X), 5, 0);
        signal.setFloat(static_cast<float>(point.XYZ_Nom.Y), 6, 0);
        signal.setFloat(static_cast<float>(point.XYZ_Act.X), 7, 0);
        signal.setFloat(static_cast<float>(point.XYZ_Act.Y), 8, 0);
        return 0;
    }
    case TOKEN_SCANSIM_MODE:
        // This switch belongs to the one scope, whereas scanSimulation is a single setting for the
        // device.
        scope->RobotSimulationMode = signal.getInt(3, 0) != 0;
        return 0;
    case TOKEN_SCANSIM_MODE_QUERY:
        signal.setInt(scope->RobotSimulationMode ? 1 : 0, 3, 0);
        return 0;
    default:
        return RE_BAD_PARAMETER;
    }
}

// COORD? by level, SCPCRD? by the scope's keys; neither falls back to a lower level.
int32_t DeviceRobotCalibration::answerTranslation(TotabSignal& signal, bool byKeys)
{
    CalibTrnsl query;
    uint32_t out = 0;
    if (byKeys)
    {
        const CalibCmd scope = ScopeArguments(signal);
        // The level is checked before the key list is built, so that a bad level is not taken for
        // global, whose key list is empty.
        if (scope.SL < 0 || scope.SL > CSL_DOMAIN)
            return RE_NO_SCOPE;
        std::vector<int32_t> keys;
        if (scope.SL >= CSL_BASE)
            keys.push_back(scope.KB);
        if (scope.SL == CSL_DOMAIN)
            keys.push_back(scope.KD);
        query = CalibTrnsl(keys, Vector3(signal.getFloat(3, 0), signal.getFloat(4, 0), 0.0));
        // The index of the first answer value, right after the inputs: level, two keys, X and Y
        // take 0 to 4 here, while level, X and Y take 0 to 2 in the other form.
        out = 5;
    }
    else
    {
        query = CalibTrnsl(signal.getInt(0, 0), Vector3(signal.getFloat(1, 0), signal.getFloat(2, 0), 0.0));
        out = 3;
    }
    engine->translate(query);
    TRACE_STREAM(traceScope(), 1, ": CTT_Query=(" << query.toString() << ")");
    signal.setInt(query.ScopeAct, out, 0);
    if (!byKeys)
    {
        // A query by level also tells which keys answered, and a key that the level does not have
        // goes out as 0. After the step of 2, both forms put X, Y and the calibrated flag at 6, 7
        // and 8.
        signal.setInt(query.ScopeKeysAct.size() > 0 ? query.ScopeKeysAct[0] : 0, out + 1, 0);
        signal.setInt(query.ScopeKeysAct.size() > 1 ? query.ScopeKeysAct[1] : 0, out + 2, 0);
        out += 2;
    }
    signal.setFloat(static_cast<float>(query.XYZ_Calib.X), out + 1, 0);
    signal.setFloat(static_cast<float>(query.XYZ_Calib.Y), out + 2, 0);
    signal.setInt(query.isCalib() ? 1 : 0, out + 3, 0);
    // The answer values are already in the signal when this error is returned, so the sender gets
    // both. Scope -1 asks for no certain level and cannot mismatch. ignoreMode plays no part in
    // this answer.
    return query.Scope != -1 && query.ScopeAct != query.Scope ? RE_TRANSLATION_NOT_CALIBRATED : 0;
}

void DeviceRobotCalibration::executeCommand(RobotCalibrationAct_Command& action, uint32_t channel)
{
    // A reference into the action, so a value written to it, such as the scan algorithm read back
    // below, is returned with the action.
    CalibCmd& command = action.command;
    switch (getState(channel))
    {
    case 0:
        TRACE_STREAM(traceScope(), 1, ": " << command.toString());
        // A command outside the known range ends with reply 0 and does nothing. The default branch
        // of the switch below relies on this, as it sends whatever is left to the domain
        // calibration.
        if (command.command < CalibCmd::SERVICE_CALIB_DRAWER || command.command > CalibCmd::RCC_GET_SCANALGORITHM)
        {
            finishAction(0, channel);
            return;
        }
        switch (command.command)
        {
        case CalibCmd::SERVICE_CALIB_DRAWER:
            // The step is set before the sub action starts, so that its return leads to the step
            // after this one.
            setState(STEP_CALIBRATE_BASE, channel);
            executeSubAction(new RobotCalibrationAct_CalibrateBase(command, true), channel);
            return;
        case CalibCmd::SERVICE_CALIB_STORE:
        case CalibCmd::SERVICE_CALIB_ZERO:
            // A record that a persistent slot's registry file could not take fails the command.
            (void)store->takeUnwritten();
            // A mark left by earlier writes was taken just before this, so the mark taken after
            // the call tells about the records of this command alone.
            serviceStoreOrZero(command);
            finishAction(store->takeUnwritten() ? RE_WRITE_FAILED : 0, channel);
            return;
        case CalibCmd::RCC_SET_SCANALGORITHM:
            // 0 and 1 are the valid values. The check comes before the registry is written, so a
            // bad value changes neither the file nor the setting.
            if (command.Prm1 != 0 && command.Prm1 != 1)
            {
                TRACE_STREAM(traceScope(), 1, "invalid param");
                finishAction(RE_BAD_PARAMETER, channel);
                return;
            }
            // The setting takes effect once its registry file holds it.
            if (!CARegUpdateJob::Store(RegistryEntries::Robot_CalibScanAlgorithm, CAVariant(static_cast<int>(command.Prm1))))
            {
                finishAction(RE_WRITE_FAILED, channel);
                return;
            }
            scanAlgorithm = command.Prm1;
            TRACE_STREAM(traceScope(), 1, "exec set CalibScanAlgorithm: " << scanAlgorithm);
            finishAction(0, channel);
            return;
        case CalibCmd::RCC_GET_SCANALGORITHM:
            command.Prm1 = scanAlgorithm;
            finishAction(0, channel);
            return;
        case CalibCmd::POINT_CHECK_STATUS:
        case CalibCmd::POINT_HIT_TEST:
        case CalibCmd::POINT_HIT_TEST + 1:
        case CalibCmd::POINT_SCAN:
        case CalibCmd::POINT_SCAN_FORCE:
        {
            // The point commands need a scope even when the record comes from the store. An
            // unknown scope gives the same reply as an unknown point.
            CalibScope* scope = findScope(command);
            if (scope == nullptr)
            {
                finishAction(RE_POINT_NOT_FOUND, channel);
                return;
            }
            CMR point;
            bool found = false;
            // The two store values look the point up by its keys and PIdx, and the origin and
            // index handed back are not needed. Other values take the scope's own physical record,
            // found by PID first and then read by its index.
            if (command.Prm1 == PRM1_STORED_POINT || command.Prm1 == PRM1_STORED_POINT_KEPT)
            {
                int32_t origin = 0;
                int32_t index = 0;
                found = store->findPoint(command.KB, command.KD, command.PIdx, origin, index, point);
            }
            else
            {
                int32_t index = -1;
                found = scope->Physical.findPid(command.PIdx, index) && scope->Physical.get(index, point);
            }
            if (!found)
            {
                finishAction(RE_POINT_NOT_FOUND, channel);
                return;
            }
            setState(STEP_POINT, channel);
            // The measurement gets a copy of the record, so the scope's points do not change until
            // the next step puts the result back.
            executeSubAction(new RobotCalibrationAct_MeasureCalibPos(command, point, false, scanSimulation), channel);
            return;
        }
        default:
            // The commands in the valid range that have no case of their own end up here.
            setState(STEP_CALIBRATE_DOMAIN, channel);
            executeSubAction(new RobotCalibrationAct_CalibrateDomain(command, true), channel);
            return;
        }
    case STEP_CALIBRATE_BASE + 1:
        // The base calibration returns nothing but its reply, which becomes the reply of the
        // command.
        finishAction(getReturnedAction(channel)->getReply(), channel);
        return;
    case STEP_CALIBRATE_DOMAIN + 1:
    {
        auto* domain = signalCast<RobotCalibrationAct_CalibrateDomain>(getReturnedAction(channel));
        // The results are copied into the command's own action, since its sender sees that action
        // and not the sub action. They are copied for a failed calibration as well, together with
        // its reply.
        action.CalibTranslationUpdateResult = domain->CalibTranslationUpdateResult;
        action.CalibState = domain->CalibState;
        TRACE_STREAM(traceScope(), 1,
                     "CalibTranslationUpdateResult=" << calibUpdateResultName(action.CalibTranslationUpdateResult));
        TRACE_STREAM(traceScope(), 1, "CalibState=" << calibStateName(action.CalibState));
        finishAction(domain->getReply(), channel);
        return;
    }
    case STEP_POINT + 1:
    {
        auto* measurement = signalCast<RobotCalibrationAct_MeasureCalibPos>(getReturnedAction(channel));
        // A measurement that failed must not replace the record, and Prm1 4 asks for a result
        // without keeping it. Scope and index are looked up anew because no pointer is carried
        // from one step to the next; if either is gone, nothing is put back.
        if (measurement->getReply() == 0 && command.Prm1 != PRM1_STORED_POINT)
            if (CalibScope* scope = findScope(command))
            {
                int32_t index = -1;
                if (scope->Physical.findPid(command.PIdx, index))
                    scope->Physical.put(index, measurement->cmr);
            }
        // Filled in whether or not the measurement worked, so the sender also gets the record that
        // belongs to an error reply.
        action.command = measurement->command;
        action.cmr = measurement->cmr;
        action.Hit = measurement->Hit;
        TRACE_STREAM(traceScope(), 1, action.cmr.toString());
        finishAction(measurement->getReply(), channel);
        return;
    }
    default:
        PANIC("DeviceRobotCalibration: command in an unknown step");
    }
}

void DeviceRobotCalibration::serviceStoreOrZero(const CalibCmd& command)
{
    // The service commands run over the store's own list of domains, not over the scope tree, and
    // ignore the base and domain keys that came with the command.
    for (const auto& [KB, KD] : store->domainKeys())
    {
        // A copy takes the keys of this round while the rest of the command, its code included,
        // stays as given.
        CalibCmd keyed = command;
        keyed.KB = KB;
        keyed.KD = KD;
        if (command.command == CalibCmd::SERVICE_CALIB_STORE)
        {
            RCSDDB record;
            // A domain without a last best runtime record is passed over and its stored data is
            // not touched.
            if (store->getRCSDDB(KB, KD, CDO_RUNTIME_KEPT_LAST_BEST, record))
                updateRCSDDBToCalibStore(keyed, record);
        }
        else
        {
            // Zeroing hands over an empty record and then recomputes the scope. The order matters,
            // as the computation has to follow the change of the store.
            updateRCSDDBToCalibStore(keyed, RCSDDB());
            updateEngineComputation(keyed);
        }
    }
    // Done once after the loop, when all records have been handed over, instead of once for each
    // domain.
    if (command.command == CalibCmd::SERVICE_CALIB_STORE)
        updateRCPEstimatesFromStoreAll();
}
