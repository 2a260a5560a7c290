/*
 * Sets up the robot calibration device, takes its signals and actions in, and hands each action to
 * the method that carries it out. Shell commands run their work on the device's host, while job
 * notifications and setting changes become actions that reach doAction on a channel. doAction
 * picks the handler by the action's type, and that handler is entered again for each later step
 * until it calls finishAction. The engine's scope tree, the store, ignoreMode and scanAlgorithm
 * are shared by these paths. The constructor gives the engine its range before init phase 3 reads
 * the scan setting and phase 6 fills the estimates.
 */
#include "DeviceRobotCalibration.h"

#include "BLDCDeviceCallSig.h"
#include "CARegEntry.h"
#include "CRESR.h"
#include "CalibJob.h"
#include "CalibJobNotification.h"
#include "CalibTrnsl.h"
#include "DeviceRobotCalibStore.h"
#include "DeviceTransport.h"
#include "RegistryEntries.h"
#include "RobotCalibrationAct_CalibrateBase.h"
#include "RobotCalibrationAct_CalibrateDomain.h"
#include "RobotCalibrationAct_Command.h"
#include "RobotCalibrationAct_MeasureCalibPos.h"
#include "RobotCalibrationAct_ProcessCalibJob.h"
#include "RobotCalibrationAct_TranslatePosition.h"
#include "RobotCalibrationEngine.h"
#include "SignalType.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <memory>

namespace
{
TraceScope calibrationScope("DeviceRobotCalibration");

// Runs the work on the device's host and writes its text as forced lines.
int WriteOnHost(const BLDCDeviceCallSig::Work& work)
{
    std::string text;
    // The work fills the local text by reference, so the result and the text are used once the
    // call has returned. The forced lines are therefore written by the calling side, not inside
    // the work.
    const int result = BLDCDeviceCallSig::call(*DeviceRobotCalibration::getInstance(), work, text);
    if (!text.empty())
        TRACE_FORCE_STREAM(text);
    return result;
}

int CMRStateCommand(StringTokenizer&)
{
    return WriteOnHost([](std::string& text) {
        text = DeviceRobotCalibration::getInstance()->dumpCMRs();
        return TraceFunction::SUCCESS;
    });
}

int CalibStateCommand(StringTokenizer& arguments)
{
    // The start value matches the default that the usage text below shows in parentheses.
    int32_t detail = 0;
    arguments.NextInt(detail);
    // The detail is captured by value, so the work on the host does not reach into this command's
    // arguments.
    return WriteOnHost([detail](std::string& text) {
        text = RobotCalibrationEngine::instance().toString(detail);
        return TraceFunction::SUCCESS;
    });
}

int GetScanAlgorithmCommand(StringTokenizer&)
{
    return WriteOnHost([](std::string& text) {
        text = "get CalibScanAlgorithm: " + std::to_string(DeviceRobotCalibration::getInstance()->getScanAlgorithm());
        return TraceFunction::SUCCESS;
    });
}

int RCPEstimatorsCommand(StringTokenizer&)
{
    return WriteOnHost([](std::string& text) {
        text = DeviceRobotCalibration::getInstance()->dumpRCPEstimators();
        return TraceFunction::SUCCESS;
    });
}

int SetScanAlgorithmCommand(StringTokenizer& arguments)
{
    int32_t value = 1;
    arguments.NextInt(value);
    if (value == 1)
        TRACE_FORCE_STREAM("set to default CalibScanAlgorithm: " << value);
    else
        TRACE_FORCE_STREAM("set CalibScanAlgorithm: " << value);
    // This posts an action and does not wait for its result. The range check sits in
    // executeCommand, which takes 0 or 1, so the line traced above tells what was asked for and
    // not what is in force.
    DeviceRobotCalibration::getInstance()->postSetScanAlgorithm(value);
    return TraceFunction::SUCCESS;
}

TraceFunction cmrStateFunction(&CMRStateCommand, "DevRC_CMRState()");
TraceFunction calibStateFunction(&CalibStateCommand, "DevRC_CalibState([int (0)...5])");
TraceFunction getCalibScanAlgorithmFunction(&GetScanAlgorithmCommand, "DevRC_GetCalibScanAlgorithm()");
TraceFunction rcpEstimatorsFunction(&RCPEstimatorsCommand, "DevRC_RCPEstimators()");
TraceFunction setCalibScanAlgorithmFunction(&SetScanAlgorithmCommand, "DevRC_SetCalibScanAlgorithm( [int 0...(1) ] )");

// The margins of the bed's range around the origin: x 0 to 200 mm, y 0 to 450 mm.
constexpr double RANGE_MARGIN_A = -200.0;
constexpr double RANGE_MARGIN_B = 200.0;
constexpr double RANGE_MARGIN_C = -100.0;
constexpr double RANGE_MARGIN_D = 450.0;
}  // namespace

DeviceRobotCalibration* DeviceRobotCalibration::getInstance()
{
    // Built on the first call, and the language guarantees that this happens once even with
    // several threads calling. The constructor fetches the transport, the engine and the store in
    // turn.
    static DeviceRobotCalibration device;
    return &device;
}

DeviceRobotCalibration::DeviceRobotCalibration()
    // The manager's jobs come as notifications, each a request of its own: one that arrives while channel 0
    // waits for the manager's answer to the job before it waits for its turn instead of being lost.
    : BedDevice("DeviceRobotCalibration", calibrationScope, false, 2, true, true),
      transport(&DeviceTransport::instance()),
      engine(&RobotCalibrationEngine::instance()),
      store(DeviceRobotCalibStore::instance())
{
    CRESR range;
    range.extendWithMargins(Vector3(0.0, 0.0, 0.0), RANGE_MARGIN_A, RANGE_MARGIN_B, RANGE_MARGIN_C, RANGE_MARGIN_D);
    engine->setRange(range);
}

void DeviceRobotCalibration::setupPhase2() {}

void DeviceRobotCalibration::initPhase3(InitSignal* signal)
{
    // The base class goes through its phase first. The setting read next is the start value; later
    // changes come through RCC_SET_SCANALGORITHM in executeCommand.
    BedDevice::initPhase3(signal);
    scanAlgorithm = RegistryEntries::Robot_CalibScanAlgorithm.Get().GetInt();
}

void DeviceRobotCalibration::initPhase6(InitSignal* signal)
{
    BedDevice::initPhase6(signal);
    updateRCPEstimatesFromStoreAll();
}

void DeviceRobotCalibration::receiveSignal(SigBase* signal)
{
    // The calls that WriteOnHost makes arrive here as signals and are tried first. Once one is
    // taken, the signal must not be touched again, hence the return before the base class sees it.
    if (BLDCDeviceCallSig::receiveOnHost(signal))
        return;
    BedDevice::receiveSignal(signal);
}

void DeviceRobotCalibration::handleCalibJobNotification(CalibJobNotification* signal)
{
    startProcessCalibJob(signal);
}

void DeviceRobotCalibration::startProcessCalibJob(CalibJobNotification* signal)
{
    // The job is moved out before the signal is freed, as the signal owns it until then. From here
    // the unique_ptr owns it, so the return on a null job leaves nothing behind.
    std::unique_ptr<CalibJob> job = signal->takeCalibJob();
    signal->free();
    if (job == nullptr)
        return;
    // Ownership of the job passes to the action. The work itself is done later in processCalibJob,
    // not inside this call.
    executeActionToSelf(
        new RobotCalibrationAct_ProcessCalibJob(std::move(job), RobotCalibrationAction::DRC_DEVICE_DATA_MANAGER));
}

void DeviceRobotCalibration::postSetScanAlgorithm(int32_t value)
{
    // Runs on the device's host, whichever thread asks.
    (new RobotCalibrationAct_Command(CalibCmd(CalibCmd::RCC_SET_SCANALGORITHM, 0, 0, 0, 0, 0, 0, value)))->execute();
}

CalibScope* DeviceRobotCalibration::findScope(const CalibCmd& command) const
{
    // The level decides how many keys count. A command with KB 3 and KD 2 looks up {3, 2} at
    // domain level, {3} at base level and the empty key list at global level. An unknown level
    // gives null, so callers must test the result.
    switch (command.SL)
    {
    case CSL_GLOBAL:
        return engine->findByKeys({});
    case CSL_BASE:
        return engine->findByKeys({command.KB});
    case CSL_DOMAIN:
        return engine->findByKeys({command.KB, command.KD});
    default:
        return nullptr;
    }
}

// Returns true when the action was ended here as aborted, and false when its step is still to run.
bool DeviceRobotCalibration::abortTest(uint32_t channel, bool aborting)
{
    if (!aborting)
        return false;
    const int32_t step = getState(channel);
    OpSeqAction* returned = getReturnedAction(channel);
    const int32_t reply = returned != nullptr ? returned->getReply() : 0;
    // Nothing was started yet (step 0), or the sub action ended well or was itself aborted, or
    // there is none: the action can end as aborted. If the sub action failed with a code of its
    // own, the abort mark is cleared instead, so that the next step can pass on that code rather
    // than hide it behind RE_ABORTED.
    if (step == 0 || reply == 0 || reply == OpSeqAction::RE_ABORTED)
    {
        finishAction(OpSeqAction::RE_ABORTED, channel);
        return true;
    }
    clearAbortingForActiveActionStack(channel);
    return false;
}

void DeviceRobotCalibration::doAction(uint32_t channel, bool abortRequested)
{
    auto* action = signalCast<RobotCalibrationAction>(getCurrentAction(channel));
    if (action == nullptr)
        PANIC("unknown action");
    // Later steps of the same action come through here again, so the trace is limited to the first
    // one.
    if (getState(channel) == 0)
        TRACE_STREAM(traceScope(), 1,
                     "::doAction: " << RobotCalibrationAction::selectorName(static_cast<int32_t>(channel)) << ", "
                                    << action->getType().getName() << ", JobID=" << action->getActionId() << ":");
    // The type alone picks the handler. The two calibrations and the measurement also get the
    // abort request, while the other three handlers work without it.
    if (auto* translation = signalCast<RobotCalibrationAct_TranslatePosition>(action))
        translatePosition(*translation, channel);
    else if (auto* job = signalCast<RobotCalibrationAct_ProcessCalibJob>(action))
        processCalibJob(*job, channel);
    else if (auto* command = signalCast<RobotCalibrationAct_Command>(action))
        executeCommand(*command, channel);
    else if (auto* base = signalCast<RobotCalibrationAct_CalibrateBase>(action))
        calibrateBase(*base, channel, abortRequested);
    else if (auto* domain = signalCast<RobotCalibrationAct_CalibrateDomain>(action))
        calibrateDomain(*domain, channel, abortRequested);
    else if (auto* measurement = signalCast<RobotCalibrationAct_MeasureCalibPos>(action))
        measure(*measurement, channel, abortRequested);
    else
        PANIC("unknown action");
}

void DeviceRobotCalibration::finishAction(int32_t resultCode, uint32_t channel)
{
    // Traced before the base class ends the action, while it is still the channel's current one
    // and its id can be read.
    if (auto* action = signalCast<RobotCalibrationAction>(getCurrentAction(channel)))
        TRACE_STREAM(traceScope(), 1, "Finished: JobID=" << action->getActionId() << ", Reply=" << resultCode);
    BedDevice::finishAction(resultCode, channel);
}

void DeviceRobotCalibration::translatePosition(RobotCalibrationAct_TranslatePosition& action, uint32_t channel)
{
    int32_t reply = 0;
    CalibTrnsl& query = action.query;
    // Mode 2 skips the engine and passes the nominal position on as calibrated. Mode 1 translates
    // but does not complain, and mode 0 also checks the result.
    if (ignoreMode == 2)
        query.XYZ_Calib = query.XYZ_Nom;
    else
    {
        // A higher level may answer when the requested one has no calibration. In mode 0 that
        // still counts as not calibrated: a query for Scope 2 answered with ScopeAct 1 gives the
        // error reply, whereas Scope -1 accepts whichever level answered.
        query.AllowScopeLevelFallB = true;
        engine->translate(query);
        if (ignoreMode == 0 && !(query.isCalib() && (query.Scope == -1 || query.Scope == query.ScopeAct)))
            reply = RE_TRANSLATION_NOT_CALIBRATED;
    }
    // Filled in all modes, and also when the reply reports a missing calibration.
    action.rcp = engine->rtc.rcp;
    TRACE_STREAM(traceScope(), 1, ": CTT_Query=(" << query.toString() << ")");
    finishAction(reply, channel);
}
