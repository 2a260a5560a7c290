// The run lifecycle of the fraction-collection device: run and analysis start and stop as the run timer
// reports them, the stop time, the take-over of a new trigger-mode set, and the two run commands that
// answer later (the first position prepared, the needle home after the run).
#include "DeviceFractionCollection.h"

#include "EventController.h"
#include "FractionDataRecord.h"
#include "FractionTrigger.h"
#include "OSUtilSignal.h"
#include "RawDataEndSignal.h"
#include "RawDataTimeStamp.h"
#include "RinseNeedleDataRecord.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TriggerModeComplete.h"

namespace
{
TraceScope& runScope = DeviceFractionCollection::traceScope();

// The rinse program's abort reasons of a run start and of an analysis start.
constexpr int32_t RINSE_ABORT_RUN_START = 16;
constexpr int32_t RINSE_ABORT_ANALYSIS_START = 15;

constexpr int32_t TRAY_LOCK_ALL = 7;
constexpr int32_t FIRST_POSITION_MODE_AFTER_ANALYSIS = 2;
constexpr int32_t RECOVERY_MODE_AFTER_ANALYSIS = 2;
constexpr int32_t ANALYSIS_END_EVENT = 407;
constexpr int32_t ANALYSIS_END_DONE_EVENT = 414;
}  // namespace

FractionTrigger* DeviceFractionCollection::newOwnTrigger(int32_t type, double dueTime, int32_t delayMode) const
{
    auto* trigger = new FractionTrigger(type, dueTime, 0.0, 0.0, delayMode, 0.0, false);
    trigger->setSourceName(cluster.getMyName());
    return trigger;
}

void DeviceFractionCollection::processRunTimerRunStartSignal(double time, int32_t newRunId)
{
    runStartInProgress = 1;
    if (isInRun())
        return;
    (void)abortFractionCollectionRINSE(RINSE_ABORT_RUN_START, 0);
    setInRun(true);
    runStartInProgress = 0;
    runStartTime = time;
    runId = newRunId;
    triggerModeComplete->inRun = true;
    triggerModeComplete->calibration = isCalibrationRunning();
    triggerModeCurrent->calibration = isCalibrationRunning();
    if (!isInAnalysis())
    {
        executeTriggers.clearList(1);
        (void)unlockLockTrays(TRAY_LOCK_ALL, 0, 0, 0);
    }
    TRACE_STREAM(runScope, 1,
                 "DeviceFractionCollection::processRunTimerRunStartSignal(): RunId "
                     << runId << ", time " << TraceFormat("%.3f", runStartTime));
    fractionCounter = 0;
    peakDetectorSources.resetPeakTimes();
    pushTrigger(newOwnTrigger(FractionTrigger::TRIG_TYPE_START_RUN, 0.0, 0));
    triggerModeCurrent->mode = 0;
    scheduleTriggerModeUpdate();
}

void DeviceFractionCollection::processRunTimerRunStopSignal(double time)
{
    runStopInProgress = 1;
    lastRunLength = time - runStartTime;
    runStartTime = 0.0;
    if (!isInRun())
        return;
    setInRun(false);
    runStopInProgress = 0;
    runId = 0;
    triggerModeComplete->inRun = false;
    triggerModeCurrent->inRun = false;
    executeTriggers.clearList(0);
    removePendingOverfillTriggers();
    TRACE_STREAM(runScope, 1,
                 "DeviceFractionCollection::processRunTimerRunStopSignal(): time "
                     << TraceFormat("%.3f", time) << " ==> RunTime " << TraceFormat("%.3f", lastRunLength));
    pushTrigger(newOwnTrigger(FractionTrigger::TRIG_TYPE_STOP_RUN, 0.0, 0));
    pendingError = PendingError();
    processTriggerMode(0.0);
}

void DeviceFractionCollection::processRunTimerAnalysisStartSignal(double time, int32_t newAnalysisId)
{
    analysisTime = time;
    if (isInAnalysis())
        return;
    (void)abortFractionCollectionRINSE(RINSE_ABORT_ANALYSIS_START, 0);
    setInAnalysis(true);
    analysisId = newAnalysisId;
    reservedLists.save();
    forbiddenLists.save();
    if (!isInRun())
        executeTriggers.clearList(1);
    TRACE_STREAM(runScope, 1,
                 "DeviceFractionCollection::processRunTimerAnalysisStartSignal(): AnaId " << analysisId << ", time "
                                                                                            << analysisTime);
    (void)unlockLockTrays(TRAY_LOCK_ALL, 0, 0, 0);
    triggerModeComplete->calibration = isCalibrationRunning();
    pushTrigger(newOwnTrigger(FractionTrigger::TRIG_TYPE_BEGIN_ANALYSIS, 0.0, 0));
    processTriggerMode(0.0);
}

void DeviceFractionCollection::processRunTimerAnalysisStopSignal()
{
    if (isInAnalysis())
    {
        setInAnalysis(false);
        analysisId = 0;
        TRACE_STREAM(runScope, 1, "DeviceFractionCollection::processRunTimerAnalysisStopSignal()");
        pushTrigger(newOwnTrigger(FractionTrigger::TRIG_TYPE_END_ANALYSIS, 0.0, 0));
    }
    EventController::sendTrigger(ANALYSIS_END_EVENT);
    EventController::sendTrigger(ANALYSIS_END_DONE_EVENT);
    firstPositionMode = FIRST_POSITION_MODE_AFTER_ANALYSIS;
    recoveryMode = RECOVERY_MODE_AFTER_ANALYSIS;
    pendingError = PendingError();
    processTriggerMode(0.0);
}

void DeviceFractionCollection::processRunTimerStopTimeSignal(uint32_t hundredths)
{
    const double seconds = static_cast<double>(hundredths / 100) + static_cast<double>(hundredths % 100) / 100.0;
    TRACE_STREAM(runScope, 1, "DeviceFractionCollection::processRunTimerStopTimeSignal(): " << TraceFormat("%.3f", seconds));
    stopTime = seconds;
}

void DeviceFractionCollection::scheduleTriggerModeUpdate()
{
    FractionTrigger* trigger = nullptr;
    if (!isInRun())
        trigger = newOwnTrigger(FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE, 0.0, 0);
    else if (enableMethod == 1 && !isCalibrationRunning())
        trigger = newOwnTrigger(FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AFTER_DELAY, getRunTime(), 1);
    if (trigger == nullptr)
        return;
    trigger->storePendingTriggerMode(triggerModeComplete->clone());
    pushTrigger(trigger);
}

int32_t DeviceFractionCollection::doFractionCollectionPrepareFirstPosition(TotabSignal& command)
{
    TRACE_STREAM(runScope, 1, "DeviceFractionCollection::doFractionCollectionPrepareFirstPosition()");
    if (enableMethod != 1 && !isCalibrationRunning())
    {
        TRACE_STREAM(runScope, 1, "        --> discarded due to FRACCOL:ENABLE:METHOD 0");
        return 0;
    }
    FractionTrigger* start = newOwnTrigger(FractionTrigger::TRIG_TYPE_PREP_GO_TO_START_POS, 0.0, 0);
    FractionTrigger* calibration =
        isCalibrationRunning() ? newOwnTrigger(FractionTrigger::TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_CALIBRATION, 0.0, 0)
                               : nullptr;
    // The command is answered once the last of them has been executed.
    (void)(calibration != nullptr ? calibration : start)->storeCompletionSync(command.takeSyncSignalIfAny());
    pushTrigger(start);
    if (calibration != nullptr)
        pushTrigger(calibration);
    return 0;
}

int32_t DeviceFractionCollection::doFractionCollectionENDRUN_DONE(TotabSignal& command)
{
    TRACE_STREAM(runScope, 1, "DeviceFractionCollection::doFractionCollectionENDRUN_DONE()");
    if (mCurrPosition.location == positions.specialPosition(FractionCollectionPosition::HOME_POS).location)
        return 0;
    SyncSignal* sync = command.takeSyncSignalIfAny();
    if (sync == nullptr)
        return 0;
    // The earlier request is answered now: its sequence would otherwise wait on it for ever.
    if (pendingEndRunDone != nullptr)
    {
        TRACE_STREAM(runScope, 1, "DeviceFractionCollection::doFractionCollectionENDRUN_DONE(): earlier request answered");
        pendingEndRunDone.release()->Send(0);
    }
    pendingEndRunDone.reset(sync);
    return 0;
}

void DeviceFractionCollection::answerEndRunDoneAtHome()
{
    if (pendingEndRunDone == nullptr ||
        mCurrPosition.location != positions.specialPosition(FractionCollectionPosition::HOME_POS).location)
        return;
    pendingEndRunDone.release()->Send(0);
}

void DeviceFractionCollection::processRawDataStartStopSignal(std::unique_ptr<RawDataTimeStamp> stamp)
{
    if (stamp == nullptr)
        return;
    rawDataRunId = static_cast<int32_t>(stamp->GetRunId());
    TRACE_STREAM(runScope, 1, "DeviceFractionCollection::processRawDataStartStopSignal(): runId " << rawDataRunId);
    closeFractionDataFile(rawDataRunId, std::move(stamp));
}

namespace
{
// A record without a stamp, or with a later one, belongs to the run that ends at the stamp: it takes a
// copy of it and is written, and removed when that worked.
template <class Records>
void stampRecordsOfTheEndingRun(Records& records, const RawDataTimeStamp& stamp)
{
    for (auto entry = records.begin(); entry != records.end();)
    {
        auto& record = *entry->second;
        if (record.hasTimeStamp() && record.timeStampValue() <= stamp.GetTicks())
        {
            ++entry;
            continue;
        }
        record.exchangeRawDataTimeStamp(std::make_unique<RawDataTimeStamp>(stamp));
        entry = record.putMeToRawData() ? records.erase(entry) : std::next(entry);
    }
}
}  // namespace

void DeviceFractionCollection::closeFractionDataFile(int32_t runIdOfData, std::unique_ptr<RawDataTimeStamp> stamp)
{
    if (stamp != nullptr)
    {
        TRACE_STREAM(runScope, 1, "DeviceFractionCollection::closeFractionDataFile(): RawDataStartStopSignal() received");
        fractionDataClosePending = 1;
        stampRecordsOfTheEndingRun(fractionRecords, *stamp);
        rinseDataClosePending = 1;
        stampRecordsOfTheEndingRun(rinseRecords, *stamp);
    }
    const auto endSource = [&](uint16_t source) {
        auto* end = new RawDataEndSignal(false, source, runIdOfData);
        end->SetForwardPid(rawDataManagerPid);
        if (rawDataTimerPid != -1)
            OSUtil::Send(end, rawDataTimerPid);
        else
            end->free();
    };
    if (fractionRecords.empty() && fractionDataClosePending != 0)
    {
        TRACE_STREAM(runScope, 1, "DeviceFractionCollection::closeFractionDataFile(): runId " << runIdOfData);
        endSource(rawDataSources[0]);
        endSource(rawDataSources[1]);
        fractionDataClosePending = 0;
    }
    if (rinseRecords.empty() && rinseDataClosePending != 0)
    {
        TRACE_STREAM(runScope, 1, "DeviceFractionCollection::closeRinseNeedleDataFile(): runId " << runIdOfData);
        endSource(rawDataSources[2]);
        rinseDataClosePending = 0;
    }
}

void DeviceFractionCollection::handleBeginPrepareSignal()
{
    TRACE_STREAM(runScope, 1, "DeviceFractionCollection::handleBeginPrepareSignal()");
}

void DeviceFractionCollection::handleEndPrepareSignal()
{
    TRACE_STREAM(runScope, 1, "DeviceFractionCollection::handleEndPrepareSignal()");
}
