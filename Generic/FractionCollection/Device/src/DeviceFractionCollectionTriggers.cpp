// The trigger engine of the fraction-collection device: on every tick the due triggers of
// "ExecuteTriggers" are executed one at a time in due order; each type decides, from the collecting
// state, the trigger mode and the combined state of the external trigger sources, whether a fraction
// begins, ends, goes on in the next position or is handed to recovery collection, or whether the
// trigger waits for the liquid's travel time, is parked while the collector is not active, or is
// dropped.
#include "DeviceFractionCollection.h"

#include "Assertion.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "FractionTrigger.h"
#include "FractionCollectionExternalTriggerSourcesDeadVolume.h"
#include "GPIOParametersComplete.h"
#include "PeakDetectorParamsComplete.h"
#include "RemoteClient.h"
#include "Trace.h"
#include "TriggerModeComplete.h"

namespace
{
TraceScope& engineScope = DeviceFractionCollection::execTriggerScope();
// The delays of the liquid's travel to the valve and on to the needle tip.
TraceScope calcDelayScope("FractionCollectionCalcDelay");
TraceScope combineScope("FractionCollectionExecTriggerCombineExtTrigSrcs");

// Outcomes of a handler, telling processSingleTrigger who owns the trigger afterwards. KEEP means
// it has already been handed on, for instance pushed back into the list, so it must not be touched
// again; the other three leave its fate to processSingleTrigger.
constexpr int32_t KEEP = 0;
constexpr int32_t DELAY = 1;
constexpr int32_t PARK = 2;
constexpr int32_t DELETE = 3;
constexpr int32_t NOT_COLLECTING = 0;
constexpr int32_t TIME_BASED = 1;
constexpr int32_t EXTERNAL = 2;
constexpr int32_t MANUAL = 3;
constexpr int32_t RECOVERY = 4;
constexpr int32_t RINSE = 5;
constexpr int32_t CALIBRATION = 6;
// Delay modes of a trigger. The liquid's way is split in two legs, and a trigger carries at most
// one of them at a time; mode 0 means there is nothing left to wait for.
constexpr int32_t DELAY_UP_TO_VALVE = 1;
constexpr int32_t DELAY_VALVE_TO_TIP = 2;
constexpr int32_t TRIGGER_CALIBRATION_STOPPED = 414;
constexpr int32_t LOCK_RELEASE_ALL = 6;
constexpr int32_t SOURCE_KIND_PEAK_DETECTION_2 = 2;
constexpr int32_t SOURCE_KIND_GPIO = 3;
constexpr int32_t IN_PEAK = 1;
constexpr int32_t OUT_OF_PEAK = 0;
constexpr int32_t RINSE_ABORT_RUN_END = 12;
constexpr int32_t RINSE_ABORT_ANALYSIS_END = 13;
constexpr int32_t RINSE_ABORT_MANUAL_BEGIN = 22;
constexpr int32_t RINSE_NEXT_NONE = 0;
constexpr int32_t RINSE_NEXT_FRACTION_POSITION = 2;
// The arguments of startStopRepitition: what to start, and how to stop the running repetition.
constexpr int32_t START_NOTHING = 0;
constexpr int32_t START_WITH_TRIGGER = 1;
constexpr int32_t START_WITHOUT_TRIGGER = 3;
constexpr int32_t KEEP_RUNNING = 0;
constexpr int32_t STOP_WITH_AEQUI_OFF = 1;
constexpr int32_t NO_REPETITION = 0x1000000;

// Types named here only.
constexpr int32_t AEQUI_OFF = FractionTrigger::TRIG_TYPE_AEQUI_OFF;
constexpr int32_t MAN_PRE_EOF = 7;
constexpr int32_t MAN_TT_PRE_EOF = 8;
constexpr int32_t GPIO_PRE_EOF = FractionTrigger::TRIG_TYPE_GPIO_PRE_EOF;
constexpr int32_t PDET_PRE_EOP = FractionTrigger::TRIG_TYPE_PDET_PRE_EOP;
constexpr int32_t MOVE_TO_WASTE = 28;
constexpr int32_t MOVE_TO_DELAY_SENSOR = 30;
constexpr int32_t SWITCH_VALVE_TO_WASTE = 33;
constexpr int32_t START_RUN = 36;
constexpr int32_t BEGIN_ANALYSIS = 39;
constexpr int32_t UPDATE_TRIGGER_MODE_AFTER_DELAY = 42;
constexpr int32_t CANCEL_FRACTION = FractionTrigger::TRIG_TYPE_CANCEL_FRACTION;

std::string fixed3(double value)
{
    return TraceFormat("%.3f", value);
}
}  // namespace

std::string DeviceFractionCollection::getFCCollectingString(int32_t state)
{
    switch (state)
    {
    case NOT_COLLECTING: return "FC_NOT_COLLECTING";
    case TIME_BASED: return "FC_COLLECTING_FRACTION_TIME_BASED";
    case EXTERNAL: return "FC_COLLECTING_FRACTION_EXTERNAL_TRIGGERED";
    case MANUAL: return "FC_COLLECTING_FRACTION_MANUAL_TRIGGERED";
    case RECOVERY: return "FC_COLLECTING_RECOVERY";
    case RINSE: return "FC_RINSE_NEEDLE";
    case CALIBRATION: return "FC_DELAY_CALIBRATION";
    default:
        PANIC(("getFCCollectingString(): unknown state " + std::to_string(state)).c_str());
        return "";
    }
}

// Without a trigger mode the answer is 0, which the handlers treat as a mode of its own: slices
// are dropped in it, while a manual or external end still closes the fraction.
int32_t DeviceFractionCollection::currentTriggerMode() const
{
    return triggerModeCurrent ? triggerModeCurrent->getTriggerMode() : 0;
}

bool DeviceFractionCollection::recoveryCollectionApplies() const
{
    return recoveryMode != 0 && cluster.isRecoveryFractionCollector();
}

// Popping hands the trigger over to this loop, and processSingleTrigger then requeues, parks or
// deletes it. The list is asked again on each pass, so a trigger that a handler pushes can still
// be executed in the same call if it is already due.
void DeviceFractionCollection::processTriggerList(double now)
{
    bool first = true;
    while (FractionTrigger* trigger = executeTriggers.popDueTrigger(now))
    {
        if (first)
            TRACE_STREAM(engineScope, 2, "DeviceFractionCollection::processTriggerList()");
        first = false;
        processSingleTrigger(trigger, now);
    }
}

// Takes ownership of the trigger. A trigger with a travel time still open goes back into the list
// with a later due time and is not dispatched in this pass; it comes here again when that time is
// reached.
void DeviceFractionCollection::processSingleTrigger(FractionTrigger* trigger, double now)
{
    if (doDelayTrigger(trigger, now))
        return;
    TRACE_STREAM(engineScope, 2,
                 "DeviceFractionCollection::processSingleTrigger(): RT " << fixed3(now) << ", " << trigger->toString());
    // Recorded before the dispatch, because afterwards the trigger may belong to a list or be
    // deleted.
    if (DiagBuffer* buffer = diagBuffer("FC_ExecutedTriggers"))
        buffer->enter(nullptr, trigger->getTrigNum(), FractionTrigger::getTriggerTypeString(trigger->getTrigType()).c_str(),
                      now, trigger->getDueTime(), trigger->getDueVol(), trigger->getDuePow());
    switch (dispatchTrigger(trigger, now))
    {
    // doDelayTrigger returns false when no delay mode is set. The trigger has then not been
    // requeued, so it is deleted here instead of being leaked.
    case DELAY:
        if (!doDelayTrigger(trigger, now))
            delete trigger;
        break;
    case PARK: doParkTrigger(trigger); break;
    case DELETE: delete trigger; break;
    default: break;
    }
}

// The position change works on a copy, so whatever it does to its trigger leaves the caller's one
// unchanged for the begin that often follows. A result other than 0 means that the next position
// was not reached.
int32_t DeviceFractionCollection::closeAndMove(double now, FractionTrigger* trigger)
{
    FractionTrigger copy(*trigger);
    return closeValveAndMoveToNextPosition(now, &copy);
}

// Replaces the running fraction by a new one. The begin is requested only after the close and move
// succeeded; otherwise the error is reported and the trigger dropped, so no fraction begins in the
// old position.
int32_t DeviceFractionCollection::closeMoveAndBegin(double now, FractionTrigger* trigger, int32_t state)
{
    if (closeAndMove(now, trigger) != 0)
    {
        executeErrorOnBeginOfFraction(0, 0, 0);
        return DELETE;
    }
    return executeBeginOfFraction(trigger, state);
}

// Stops the running repetition without closing a fraction itself. The AEQUI_OFF that comes with
// the stop closes a TIME_BASED fraction later, in processTrigger_AEQUI_OFF, which is why callers
// close just an EXTERNAL fraction directly.
void DeviceFractionCollection::stopSlicing(double now)
{
    startStopRepitition(START_NOTHING, STOP_WITH_AEQUI_OFF, now);
}

// Maps the trigger type to its handler and returns the outcome for processSingleTrigger. Move
// types choose the target position first and then share executeSetNextPosition, so the choice has
// to precede that call.
int32_t DeviceFractionCollection::dispatchTrigger(FractionTrigger* trigger, double now)
{
    const int32_t type = trigger->getTrigType();
    switch (type)
    {
    case FractionTrigger::TRIG_TYPE_TIME_NEXT:
    case FractionTrigger::TRIG_TYPE_VOL_NEXT:
    case FractionTrigger::TRIG_TYPE_NOF_NEXT: return processTrigger_SLICE(trigger, now);
    case AEQUI_OFF: return processTrigger_AEQUI_OFF(trigger, now);
    case FractionTrigger::TRIG_TYPE_MAN_BOF:
    case FractionTrigger::TRIG_TYPE_MAN_TT_BOF: return processTrigger_MAN_BOF(trigger, now);
    case MAN_PRE_EOF:
    case MAN_TT_PRE_EOF:
        // The end is turned into a real end trigger only while there is something to end. The
        // state is tested again when the resulting end is executed, since the liquid's way to the
        // tip lies in between.
        return cluster.isActive() && collectingState != NOT_COLLECTING ? changeTriggerType_PRE_EOF_to_EOF(trigger)
                                                                       : DELETE;
    case FractionTrigger::TRIG_TYPE_MAN_EOF:
    case FractionTrigger::TRIG_TYPE_MAN_TT_EOF: return processTrigger_MAN_EOF(trigger, now);
    case FractionTrigger::TRIG_TYPE_GPIO_BOF:
    case FractionTrigger::TRIG_TYPE_PDET_BOP: return processTrigger_EXTERNAL_BOF(trigger, now);
    case GPIO_PRE_EOF:
    case PDET_PRE_EOP: return processTrigger_EXTERNAL_PRE_EOF(trigger);
    case FractionTrigger::TRIG_TYPE_GPIO_EOF:
    case FractionTrigger::TRIG_TYPE_PDET_EOP:
        if (isInRun())
            (void)endExternallyTriggeredFraction(trigger, now);
        return DELETE;
    case FractionTrigger::TRIG_TYPE_OVERFILL: return processTrigger_OVERFILL(trigger, now);
    case FractionTrigger::TRIG_TYPE_RECOVER_BEGIN: return executeBeginOfRecovery(trigger);
    case FractionTrigger::TRIG_TYPE_RECOVER_END: return executeEndOfRecovery(trigger, 0);
    case FractionTrigger::TRIG_TYPE_RECOVERY_OVERFILL: return processTrigger_RECOVERY_OVERFILL(trigger, now);
    case FractionTrigger::TRIG_TYPE_MOVE_TO_NEXT_FRACTION_POS_AFTER_RINSE:
        (void)calculateNextFractionPosition(trigger);
        return executeSetNextPosition(trigger);
    case FractionTrigger::TRIG_TYPE_MOVE_TO_HOME: setNextPositionToHome(); return executeSetNextPosition(trigger);
    case MOVE_TO_WASTE: setNextPositionToWaste(); return executeSetNextPosition(trigger);
    case FractionTrigger::TRIG_TYPE_MOVE_TO_RINSE: setNextPositionToRinse(); return executeSetNextPosition(trigger);
    case MOVE_TO_DELAY_SENSOR: setNextPositionToDelaySensor(); return executeSetNextPosition(trigger);
    case FractionTrigger::TRIG_TYPE_GO_TO_START_POS:
    case FractionTrigger::TRIG_TYPE_PREP_GO_TO_START_POS:
        TRACE_STREAM(engineScope, 2, "DeviceFractionCollection::processTrigger_GO_TO_START_POS()");
        (void)calculateFirstPosition(trigger);
        return executeSetNextPosition(trigger);
    case SWITCH_VALVE_TO_WASTE: return executeSwitchValve(trigger, 0);
    case FractionTrigger::TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_RINSE:
    case FractionTrigger::TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_CALIBRATION: return executeSwitchValve(trigger, 1);
    case START_RUN: return processTrigger_START_RUN(now);
    case FractionTrigger::TRIG_TYPE_STOP_RUN: return processTrigger_STOP_RUN(trigger, now);
    case BEGIN_ANALYSIS: return DELETE;
    case FractionTrigger::TRIG_TYPE_END_ANALYSIS: return processTrigger_END_ANALYSIS(now);
    case UPDATE_TRIGGER_MODE_AFTER_DELAY:
    case FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE: return processTrigger_UPDATE_TRIGGER_MODE(trigger, now);
    case CANCEL_FRACTION: return processTrigger_CANCEL_FRACTION(trigger, now);
    case FractionTrigger::TRIG_TYPE_ON_ABORT_BEGIN:
    case FractionTrigger::TRIG_TYPE_ON_ABORT_DONE: return DELETE;
    default:
        // A type without a case is reported and then dropped, so the trigger is still released if
        // PANIC returns.
        PANIC(("DeviceFractionCollection::processSingleTrigger(): unknown trigger " +
               FractionTrigger::getTriggerTypeString(type))
                  .c_str());
        return DELETE;
    }
}

// Begins the next time, volume or number slice. A running time-based, external or recovery
// collection is closed first; with nothing to close the slice begins directly. Example: in mode 7
// a slice due during an EXTERNAL fraction closes it and goes on as TIME_BASED in the next
// position.
int32_t DeviceFractionCollection::processTrigger_SLICE(FractionTrigger* trigger, double now)
{
    const int32_t mode = currentTriggerMode();
    if (mode == 0 || mode == 4)
        return DELETE;
    // A manual fraction is not cut by slices. The slice is parked rather than dropped, so
    // takeBackParkedTrigger can bring it back later.
    if (collectingState == MANUAL)
        return PARK;
    if (collectingState == TIME_BASED || collectingState == EXTERNAL || collectingState == RECOVERY)
        return closeMoveAndBegin(now, trigger, TIME_BASED);
    return executeBeginOfFraction(trigger, TIME_BASED);
}

// Ends time-based collection. It closes a TIME_BASED fraction and leaves an external, manual or
// recovery one running. With nothing being collected it closes nothing but may still start
// recovery, so the liquid between fractions goes there if recovery applies.
int32_t DeviceFractionCollection::processTrigger_AEQUI_OFF(FractionTrigger* trigger, double now)
{
    // Done before the checks below, so that a slice parked during a manual fraction does not come
    // back after its repetition has ended.
    doDeleteParkedTrigger(FractionTrigger::TRIG_TYPE_TIME_NEXT);
    if (!cluster.isActive())
        return DELETE;
    if (collectingState == TIME_BASED)
        (void)closeAndMove(now, trigger);
    else if (collectingState != NOT_COLLECTING)
        return DELETE;
    return recoveryCollectionApplies() ? executeBeginOfRecovery(trigger) : DELETE;
}

// Begins a manual fraction, which takes precedence over slices and external fractions. What must
// be ended first depends on the collecting state and, for a running automatic fraction, on the
// trigger mode and on whether the combined sources are in peak.
int32_t DeviceFractionCollection::processTrigger_MAN_BOF(FractionTrigger* trigger, double now)
{
    if (!cluster.isActive())
        return DELETE;
    const int32_t mode = currentTriggerMode();
    const bool inPeak = combinedExternalState == 1;
    switch (collectingState)
    {
    case NOT_COLLECTING:
    // The rinse is aborted towards a fraction position before the begin is requested; the begin
    // would otherwise meet a needle that is still rinsing.
    case RINSE:
        (void)abortFractionCollectionRINSE(RINSE_ABORT_MANUAL_BEGIN, RINSE_NEXT_FRACTION_POSITION);
        return executeBeginOfFraction(trigger, MANUAL);
    // A manual begin during a delay calibration begins as one whose state is not known.
    case CALIBRATION: return executeBeginOfFraction(trigger, MANUAL);
    case MANUAL:
    case RECOVERY: return closeMoveAndBegin(now, trigger, MANUAL);
    case TIME_BASED:
    case EXTERNAL:
        // In these cases the running fraction is closed here and now: mode 4, and modes 5 and 6 in
        // peak, where externalBeginOfFraction has already stopped the slicing and no AEQUI_OFF is
        // to be expected.
        if (mode == 4 || ((mode == 5 || mode == 6) && inPeak))
            return closeMoveAndBegin(now, trigger, MANUAL);
        // In modes 7 and 8 slices run during the peak. An EXTERNAL first slice is closed directly;
        // a later TIME_BASED one is left to the AEQUI_OFF of the stopped repetition.
        if ((mode == 7 || mode == 8) && inPeak)
        {
            const int32_t failed = collectingState == EXTERNAL ? closeAndMove(now, trigger) : 0;
            // The repetition is stopped before the failure is looked at, so that no further slices
            // are produced even when the move did not succeed.
            stopSlicing(now);
            if (failed != 0)
            {
                executeErrorOnBeginOfFraction(0, 0, 0);
                return DELETE;
            }
            return executeBeginOfFraction(trigger, MANUAL);
        }
        if ((mode >= 1 && mode <= 3) || mode == 5 || mode == 6)
            stopSlicing(now);
        return executeBeginOfFraction(trigger, MANUAL);
    default:
        PANIC("processTrigger_MAN_BOF(): unknown collectionState!");
        return executeBeginOfFraction(trigger, MANUAL);
    }
}

// Ends a fraction on manual request and mirrors the cases of processTrigger_MAN_BOF. A manual
// fraction is closed whatever the mode; when there is no fraction at all, the trigger is dropped
// and recovery is not started from here.
int32_t DeviceFractionCollection::processTrigger_MAN_EOF(FractionTrigger* trigger, double now)
{
    if (!cluster.isActive())
        return DELETE;
    const int32_t mode = currentTriggerMode();
    const bool inPeak = combinedExternalState == 1;
    if (collectingState == TIME_BASED || collectingState == EXTERNAL)
    {
        if (mode == 4 || ((mode == 5 || mode == 6) && inPeak) || mode == 0 || mode > 8)
            (void)closeAndMove(now, trigger);
        else if ((mode == 7 || mode == 8) && inPeak)
        {
            // Only the EXTERNAL slice needs closing here. For a TIME_BASED one the stop below
            // brings the AEQUI_OFF that closes it, and closing it here as well would move on one
            // position too many.
            if (collectingState == EXTERNAL)
                (void)closeAndMove(now, trigger);
            stopSlicing(now);
        }
        else if ((mode >= 1 && mode <= 3) || mode == 5 || mode == 6)
            stopSlicing(now);
    }
    else if (collectingState == MANUAL)
        (void)closeAndMove(now, trigger);
    else
        return DELETE;
    return recoveryCollectionApplies() ? executeBeginOfRecovery(trigger) : DELETE;
}

// A remote line is found by its name alone, while a peak detector also needs the signal, since one
// detector can deliver several. Kinds other than the remote line are treated as peak detectors.
void DeviceFractionCollection::setSourcePeakState(const FractionTrigger& trigger, int32_t state)
{
    if (trigger.getSourceKind() == SOURCE_KIND_GPIO)
        (void)setGPIOPeakState(trigger.getSourceName(), state);
    else
        (void)setPeakDetectorPeakState(trigger.getSourceName(), trigger.getSignalId(), state);
}

// Records that the source is in peak and begins a fraction only if this turns the combined state
// from 0 to 1. Example with OR and two sources: the first begin gives 0 to 1 and starts a
// fraction; the second finds the state already 1 and is dropped.
int32_t DeviceFractionCollection::processTrigger_EXTERNAL_BOF(FractionTrigger* trigger, double now)
{
    bool becameIn = false;
    bool becameOut = false;
    // A trigger brought back from parking reports an old event. Its source may have left the peak
    // meanwhile, so the stored peak state is kept and not overwritten with IN_PEAK.
    if (!trigger->isReactivated())
        setSourcePeakState(*trigger, IN_PEAK);
    combineAllExternalTriggerSources(combinedExternalState, becameIn, becameOut);
    // The run is tested after the combination, so that peak states are also followed outside a
    // run; processTrigger_START_RUN evaluates them when the run begins.
    if (!becameIn || !isInRun())
        return DELETE;
    return externalBeginOfFraction(trigger, now);
}

// Shared by external begin triggers and by the check at the start of a run. A manual fraction is
// left alone. Modes 4, 7 and 8 close what is being collected, modes 5 and 6 switch from slicing to
// one peak fraction, and the remaining modes ignore external begins.
int32_t DeviceFractionCollection::externalBeginOfFraction(FractionTrigger* trigger, double now)
{
    if (collectingState == MANUAL)
        return DELETE;
    const int32_t mode = currentTriggerMode();
    if (mode == 4 || mode == 7 || mode == 8)
    {
        if ((collectingState == TIME_BASED || collectingState == EXTERNAL || collectingState == RECOVERY) &&
            closeAndMove(now, trigger) != 0)
        {
            executeErrorOnBeginOfFraction(0, 0, 0);
            return DELETE;
        }
    }
    else if (mode == 5 || mode == 6)
    {
        // A slice still waiting in the list would cut the peak fraction, because
        // processTrigger_SLICE closes an EXTERNAL fraction and begins a TIME_BASED one. The pop
        // may return null, which delete accepts.
        delete executeTriggers.popTriggerByType(FractionTrigger::TRIG_TYPE_TIME_NEXT);
        delete executeTriggers.popTriggerByType(FractionTrigger::TRIG_TYPE_VOL_NEXT);
        stopSlicing(now);
    }
    else
        return DELETE;
    // Slices run while the peak lasts; the begin here is the first of them.
    if (mode == 7 || mode == 8)
        startStopRepitition(START_WITHOUT_TRIGGER, KEEP_RUNNING, now);
    return executeBeginOfFraction(trigger, EXTERNAL);
}

// First half of an external end, at the time the liquid is at the valve: the source is marked out
// of peak, and only if the combined state falls to 0 does the trigger live on as the actual end.
// With OR, one source leaving while another is still in peak ends nothing.
int32_t DeviceFractionCollection::processTrigger_EXTERNAL_PRE_EOF(FractionTrigger* trigger)
{
    bool becameIn = false;
    bool becameOut = false;
    setSourcePeakState(*trigger, OUT_OF_PEAK);
    combineAllExternalTriggerSources(combinedExternalState, becameIn, becameOut);
    if (!becameOut || !isInRun())
        return DELETE;
    return changeTriggerType_PRE_EOF_to_EOF(trigger);
}

int32_t DeviceFractionCollection::changeTriggerType_PRE_EOF_to_EOF(FractionTrigger* trigger)
{
    switch (trigger->getTrigType())
    {
    case MAN_PRE_EOF: trigger->setTrigType(FractionTrigger::TRIG_TYPE_MAN_EOF); break;
    case MAN_TT_PRE_EOF: trigger->setTrigType(FractionTrigger::TRIG_TYPE_MAN_TT_EOF); break;
    case GPIO_PRE_EOF: trigger->setTrigType(FractionTrigger::TRIG_TYPE_GPIO_EOF); break;
    case PDET_PRE_EOP: trigger->setTrigType(FractionTrigger::TRIG_TYPE_PDET_EOP); break;
    default:
        PANIC(("changeTriggerType_PRE_EOF_to_EOF(): wrong TriggerType " +
               FractionTrigger::getTriggerTypeString(trigger->getTrigType()))
                  .c_str());
        trigger->setTrigType(FractionTrigger::TRIG_TYPE_NULL);
        break;
    }
    // The second leg starts here: the next pass through doDelayTrigger adds the time from valve to
    // tip to the due time already reached. Example: an end raised at 100 s with 6 s to the valve
    // is handled at 106 s, and with 1.5 s more to the tip the fraction ends at 107.5 s.
    trigger->setDelayMode(DELAY_VALVE_TO_TIP);
    pushTrigger(trigger);
    // The list owns the trigger from the push on, so the caller must neither delete nor use it.
    return KEEP;
}

// Second half of an external end. It closes the fraction in the modes that end on external
// sources, and in modes 5 and 6 it also returns to slicing. The result is DELETE on every path, so
// the trigger stays with the caller throughout.
int32_t DeviceFractionCollection::endExternallyTriggeredFraction(FractionTrigger* trigger, double now)
{
    if (collectingState == MANUAL)
    {
        TRACE_STREAM(engineScope, 2,
                     "DeviceFractionCollection::endExternallyTriggeredFraction(): not possible, manual triggered "
                     "fraction! "
                         << fixed3(now) << ", " << trigger->toString());
        doDeleteParkedTrigger(trigger->getTrigType());
        return DELETE;
    }
    TRACE_STREAM(engineScope, 2,
                 "DeviceFractionCollection::endExternallyTriggeredFraction(): " << fixed3(now) << ", "
                                                                               << trigger->toString());
    const int32_t mode = currentTriggerMode();
    const bool modeEnds = mode == 0 || (mode >= 4 && mode <= 8) || mode == 10;
    if (modeEnds && (collectingState == TIME_BASED || collectingState == EXTERNAL))
    {
        // Slices belong to the peak in these modes. The waiting ones are removed along with the
        // repetition, otherwise one of them could open a new fraction after the peak.
        if (mode == 7 || mode == 8)
        {
            delete executeTriggers.popTriggerByType(FractionTrigger::TRIG_TYPE_TIME_NEXT);
            delete executeTriggers.popTriggerByType(FractionTrigger::TRIG_TYPE_VOL_NEXT);
            stopSlicing(now);
        }
        // A TIME_BASED slice is not closed here but by the AEQUI_OFF of the repetition stopped
        // above.
        if (collectingState == EXTERNAL)
            (void)closeAndMove(now, trigger);
    }
    // Out of the peak the slices run again, the first of them at once.
    if (mode == 5 || mode == 6)
        startStopRepitition(START_WITH_TRIGGER, KEEP_RUNNING, now);
    return DELETE;
}

// Recomputes the combined state from the stored peak states and reports a change against the given
// state, not against the member. Callers pass the member to find a change since the last call, or
// 0 to have an existing peak count as new. The member is updated in both cases.
void DeviceFractionCollection::combineAllExternalTriggerSources(int32_t current, bool& becameIn, bool& becameOut)
{
    const int32_t combination = triggerModeCurrent ? triggerModeCurrent->combination : 0;
    std::string text;
    switch (combination)
    {
    case 0: text = "OR     "; break;
    case 1: text = "AND    "; break;
    case 2: text = "AND_OR "; break;
    default:
        PANIC(("DeviceFractionCollection::combineAllExternalTriggerSources(): invalid combination " +
               std::to_string(combination))
                  .c_str());
        break;
    }
    int32_t in = 0;
    int32_t out = 0;
    // Counts a source only if it is named and switched on, so a switched-off source can neither
    // hold a peak open nor block AND. In the text "-" stands for unnamed, "x" for switched off,
    // and 1 or 0 for in or out of peak.
    const auto count = [&](bool named, bool on, int32_t peakState) {
        if (!named)
            text += "- ";
        else if (!on)
            text += "x ";
        else
        {
            text += peakState == IN_PEAK ? "1 " : "0 ";
            ++(peakState == IN_PEAK ? in : out);
        }
    };
    for (const auto& [number, set] : peakDetectorParams)
        count(!set->getServer().empty(), set->getOn() == 1, set->getPeakState());
    // The remote lines have no master switch of their own: each line's on state decides.
    for (const auto& [number, line] : gpioParams)
        count(true, line->getOn() == 1, line->getPeakState());
    int32_t state = 0;
    // With no source counted the state stays 0, so switching off the last source during a peak
    // shows up as leaving it.
    if (in + out > 0)
    {
        if (combination == 0)
            state = in >= 1 ? 1 : 0;
        else if (combination == 1 || current == 0)
            state = in >= 1 && out == 0 ? 1 : 0;
        else
            state = in == 0 && out >= 1 ? 0 : 1;
    }
    // The text shows the member as it was before this call, so it has to be built before the
    // assignment at the end. It can differ from the state compared against, as at the start of a
    // run.
    text += "inPeak: " + std::to_string(in) + " outPeak: " + std::to_string(out) + " >> newState " +
            std::to_string(state) + " currState " + std::to_string(combinedExternalState);
    if (DiagBuffer* buffer = diagBuffer("FC_CombineExtTrigSrcs"))
        buffer->enterString(text);
    TRACE_STREAM(combineScope, 2, "FractionCollectionExecTrigger::combineAllExternalTriggerSources(): " << text);
    becameIn = state != current && state == 1;
    becameOut = state != current && state == 0;
    combinedExternalState = state;
}

// Reacts to a full position according to the overfill mode: 2 ends the fraction with an error, 0
// goes on in the next position, and 1 ends the fraction and hands the liquid to recovery or, where
// recovery does not apply, sends an event.
int32_t DeviceFractionCollection::processTrigger_OVERFILL(FractionTrigger* trigger, double now)
{
    switch (collector.getOverfillMode())
    {
    case 2:
    {
        bool sent = false;
        (void)executeEndOfFraction(trigger, 1, 0, sent);
        EventController::sendError(4960, 0);
        return DELETE;
    }
    case 0:
    {
        // The fraction goes on in the next position as the same fraction: its state is taken before the
        // end clears it.
        const int32_t state = collectingState;
        if (closeAndMove(now, trigger) == 0)
            return executeBeginOfFraction(trigger, state);
        // No next position could be taken. In a cluster the overfill is passed on to the cluster;
        // a collector on its own reports the error itself.
        if (cluster.getClusterState() != FractionCollectionCluster::UNCLUSTERED)
            cluster.sendOverfillEventToCluster();
        else
            executeErrorOnBeginOfFraction(0, 0, 0);
        return DELETE;
    }
    case 1:
        // Recovery or the event follows only a successful close and move; after a failure the
        // trigger is just dropped.
        if (closeAndMove(now, trigger) == 0)
        {
            if (recoveryCollectionApplies())
                return executeBeginOfRecovery(trigger);
            EventController::sendEvent('V', 4794, 0);
        }
        return DELETE;
    default: return DELETE;
    }
}

// Counterpart of processTrigger_OVERFILL for recovery positions, with its own setting: 1 ends
// recovery and sends an event, 2 only raises the error, 0 continues recovery in the next position.
int32_t DeviceFractionCollection::processTrigger_RECOVERY_OVERFILL(FractionTrigger* trigger, double now)
{
    switch (recoveryOverfill)
    {
    case 1:
    {
        const int32_t outcome = executeEndOfRecovery(trigger, 1);
        EventController::sendEvent('V', 4795, 0);
        return outcome;
    }
    case 2: EventController::sendError(4960, 0); return DELETE;
    case 0:
        if (closeAndMove(now, trigger) == 0)
            return executeBeginOfRecovery(trigger);
        // Without a further recovery position the cluster is told first. A collector on its own
        // either ends recovery without an error, when recoveryOutOfPositions is 0, or reports
        // error 4958.
        if (cluster.getClusterState() != FractionCollectionCluster::UNCLUSTERED)
            cluster.sendOverfillEventToCluster();
        else if (recoveryOutOfPositions == 0)
            return executeEndOfRecovery(trigger, 1);
        else
            executeErrorOnBeginOfFraction(4958, trigger->getTrigType(), 0);
        return DELETE;
    default: return DELETE;
    }
}

void DeviceFractionCollection::generateTrigger_GoToStartPos(bool duringPrep)
{
    TRACE_STREAM(engineScope, 2,
                 "DeviceFractionCollection::generateTrigger_GoToStartPos(): " << (duringPrep ? "duringPrep" : "atStartRun"));
    auto* trigger = new FractionTrigger(duringPrep ? FractionTrigger::TRIG_TYPE_PREP_GO_TO_START_POS
                                                   : FractionTrigger::TRIG_TYPE_GO_TO_START_POS,
                                        0.0, 0.0, 0.0, 0, 0.0, false);
    trigger->setSourceName(cluster.getMyName());
    pushTrigger(trigger);
}

// Prepares collecting at the start of a run. It does nothing when the method does not enable
// collection, unless a calibration is running. The needle is sent to the start position only if it
// is not there yet, and that move is queued ahead of the begin of recovery.
int32_t DeviceFractionCollection::processTrigger_START_RUN(double now)
{
    fplaRecorded = 0;
    if (enableMethod == 0 && !isCalibrationRunning())
        return DELETE;
    if (recoveryCollectionApplies())
    {
        TRACE_STREAM(engineScope, 2, "DeviceFractionCollection::processTrigger_START_RUN(): collect Recovery");
        if (mCurrPosition.location != mStartRecoveryPosition.location)
            generateTrigger_GoToStartPos(false);
        auto* recover = new FractionTrigger(FractionTrigger::TRIG_TYPE_RECOVER_BEGIN, 0.0, 0.0, 0.0, 0, 0.0, false);
        recover->setSourceName(cluster.getMyName());
        pushTrigger(recover);
    }
    else
    {
        TRACE_STREAM(engineScope, 2, "DeviceFractionCollection::processTrigger_START_RUN()");
        if (mCurrPosition.location != mStartPosition.location)
            generateTrigger_GoToStartPos(false);
    }
    // The trigger mode is processed before the external sources, because externalBeginOfFraction
    // decides by the current mode whether and how a peak begins a fraction.
    processTriggerMode(now);
    processCombinedStateOfAllExternalTriggerSources(now);
    return DELETE;
}

// Begins a fraction for a peak that is already there when the run starts. Its begin trigger was
// dropped outside the run and no further one comes while the peak lasts.
void DeviceFractionCollection::processCombinedStateOfAllExternalTriggerSources(double now)
{
    bool becameIn = false;
    bool becameOut = false;
    // Compares against 0 instead of the member. The member may already be 1 from before the run,
    // and compared with that the peak would not count as new.
    combineAllExternalTriggerSources(0, becameIn, becameOut);
    if (!isInRun())
        TRACE_STREAM(engineScope, 2,
                     "FractionCollectionExecTrigger::processCombinedStateOfAllExternalTriggerSources(): out of Run");
    else if (!becameIn)
        TRACE_STREAM(engineScope, 2,
                     "FractionCollectionExecTrigger::processCombinedStateOfAllExternalTriggerSources(): nothing to do");
    else
    {
        // The source that begins: the first switched-on peak detector in peak, else the first such line.
        int32_t type = FractionTrigger::TRIG_TYPE_NULL;
        // The first match sets the type, which blocks all later candidates, so detectors win over
        // remote lines. A match exists, because a change from 0 to 1 needs at least one named,
        // switched-on source in peak.
        std::string name;
        for (const auto& [number, set] : peakDetectorParams)
            if (type == FractionTrigger::TRIG_TYPE_NULL && !set->getServer().empty() && set->getOn() == 1 &&
                set->getPeakState() == IN_PEAK)
            {
                type = FractionTrigger::TRIG_TYPE_PDET_BOP;
                name = set->getServer();
            }
        for (const auto& [number, line] : gpioParams)
            if (type == FractionTrigger::TRIG_TYPE_NULL && line->getOn() == 1 && line->getPeakState() == IN_PEAK)
            {
                type = FractionTrigger::TRIG_TYPE_GPIO_BOF;
                name = line->getServer();
            }
        TRACE_STREAM(engineScope, 2,
                     "FractionCollectionExecTrigger::processCombinedStateOfAllExternalTriggerSources(): " << name
                                                                                                          << " --> BoF");
        // This trigger does not go through the list, so it is owned here. It bypasses
        // doDelayTrigger too, and the begin is requested without any travel time.
        auto trigger = std::make_unique<FractionTrigger>(type, now, 0.0, 0.0, 0, 0.0, false);
        trigger->setSourceName(name);
        // A begin request takes a copy; the trigger itself is deleted here whatever the outcome.
        (void)externalBeginOfFraction(trigger.get(), now);
    }
}

// Ends collecting at the end of a run. The repetitions are stopped first so that they produce no
// new slices; then recovery ends with the valve switched over or a fraction is ended, a rinse is
// aborted, and the needle is sent home.
int32_t DeviceFractionCollection::processTrigger_STOP_RUN(FractionTrigger* trigger, double now)
{
    processTriggerMode(now);
    stopAllRepititions();
    runningRepetitionId = NO_REPETITION;
    // The outcome is kept until the end because the remaining steps must run in any case. Those
    // steps do not use the trigger, since the outcome may say that it has been handed on.
    int32_t outcome = DELETE;
    if (recoveryCollectionApplies())
        outcome = executeSwitchValve(trigger, 0);
    else
    {
        bool sent = false;
        outcome = executeEndOfFraction(trigger, 1, 0, sent);
    }
    // The run's own move home follows.
    (void)abortFractionCollectionRINSE(RINSE_ABORT_RUN_END, RINSE_NEXT_NONE);
    if (isCalibrationRunning())
        EventController::sendTrigger(TRIGGER_CALIBRATION_STOPPED);
    auto* home = new FractionTrigger(FractionTrigger::TRIG_TYPE_MOVE_TO_HOME, 0.0, 0.0, 0.0, 0, 0.0, false);
    home->setSourceName(cluster.getMyName());
    pushTrigger(home);
    mStartPosition.usedAs = FractionCollectionPosition::INVALID_POS;
    return outcome;
}

int32_t DeviceFractionCollection::processTrigger_END_ANALYSIS(double now)
{
    // Cleared before the move home is pushed below, so that the clearing cannot take the new
    // trigger with it.
    executeTriggers.clearList(1);
    (void)abortFractionCollectionRINSE(RINSE_ABORT_ANALYSIS_END, 1);
    for (const auto& [number, set] : peakDetectorParams)
        set->setPeakState(OUT_OF_PEAK);
    for (const auto& [number, line] : gpioParams)
        line->setPeakState(OUT_OF_PEAK);
    // Reset together with the sources' own states. If it stayed at 1, the first begin of the next
    // analysis would show no change and be dropped.
    combinedExternalState = 0;
    if (mCurrPosition.location != positions.specialPosition(FractionCollectionPosition::HOME_POS).location)
    {
        auto* home = new FractionTrigger(FractionTrigger::TRIG_TYPE_MOVE_TO_HOME, now, 0.0, 0.0, 0, 0.0, false);
        home->setSourceName(cluster.getMyName());
        pushTrigger(home);
    }
    (void)unlockLockTrays(LOCK_RELEASE_ALL, 0, 0, 0);
    return DELETE;
}

// Returns true if the trigger was put back into the list with its travel time added; the caller
// then no longer owns it. False means that it is to be executed now and still belongs to the
// caller.
bool DeviceFractionCollection::doDelayTrigger(FractionTrigger* trigger, double now)
{
    const int32_t type = trigger->getTrigType();
    if (trigger->getDelayMode() == 0)
    {
        // A begin about to be executed first settles an older end that is still waiting; otherwise
        // that end would come later and close the new fraction.
        if (type == FractionTrigger::TRIG_TYPE_MAN_BOF || type == FractionTrigger::TRIG_TYPE_MAN_TT_BOF ||
            type == FractionTrigger::TRIG_TYPE_GPIO_BOF || type == FractionTrigger::TRIG_TYPE_PDET_BOP)
            checkForPendingEndOfFractionTrigger(trigger, now);
        return false;
    }
    double delay = 0.0;
    if (trigger->getDelayMode() == DELAY_UP_TO_VALVE)
        delay = calculateDelayUpToValve(trigger);
    else if (trigger->getDelayMode() == DELAY_VALVE_TO_TIP)
        delay = calculateDelayFromValveToTipOfNeedle(trigger);
    // Cleared before the push so that the same leg is not added again when the trigger comes back.
    // The trigger is requeued even if the delay is 0 and is then executed on its next turn.
    trigger->setDelayMode(0);
    trigger->setDelay(delay);
    trigger->setDueTime(trigger->getDueTime() + delay);
    TRACE_STREAM(engineScope, 2,
                 "DeviceFractionCollection::doDelayTrigger( " << FractionTrigger::getTriggerTypeString(type)
                                                              << " ): " << fixed3(delay));
    pushTrigger(trigger);
    return true;
}

// Finds the travel time from a source to the valve. Mode 1 is a fixed time, mode 2 uses the dead
// volume recorded for the source, and mode 3 the volume set in the detector's parameters. The
// result tells whether the source was found, not whether it has a delay; the first match counts.
bool DeviceFractionCollection::getDelayOfTriggerSource(double flow, const std::string& name, int32_t kind,
                                                       double& delay, int32_t& delayMode)
{
    delay = 0.0;
    delayMode = 0;
    double setting = 0.0;
    double setVolume = 0.0;
    bool found = false;
    if (kind == SOURCE_KIND_GPIO)
        for (const auto& [number, line] : gpioParams)
            if (!found && RemoteClient::sameName(line->getServer(), name))
            {
                found = true;
                delayMode = line->getDelayMode();
                setting = line->getDelay();
            }
    if (kind != SOURCE_KIND_GPIO)
        for (const auto& [number, set] : peakDetectorParams)
            if (!found && !set->getServer().empty() && RemoteClient::sameName(set->getServer(), name))
            {
                found = true;
                delayMode = set->getDelayMode();
                setting = set->getDelay();
                setVolume = set->getDeadVolume();
            }
    // Turns a volume into seconds from a flow per minute. Example: volume 0.5 at flow 2.0 gives
    // 0.5 / 2.0 * 60 = 15 s. Without flow or volume the result is 0, which also avoids a division
    // by zero.
    const auto volumeDelay = [flow](double volume) { return volume > 0.0 && flow > 0.0 ? volume / flow * 60.0 : 0.0; };
    if (!found)
        delayMode = 0;
    else if (delayMode == 1)
        delay = setting;
    else if (delayMode == 2)
    {
        const auto* record = (kind == SOURCE_KIND_GPIO ? gpioSources : peakDetectorSources).findDeadVolume(name);
        delay = volumeDelay(record != nullptr ? record->getDeadVolume() : 0.0);
    }
    else if (delayMode == 3 && kind != SOURCE_KIND_GPIO)
        delay = volumeDelay(setVolume);
    TRACE_STREAM(engineScope, 2, "getDelayOfTriggerSource( " << name << " ): " << fixed3(delay));
    return found;
}

// Delay for triggers that belong to no single source, such as slices. Waiting for the slowest
// source keeps them in line with the external triggers: with sources of 12 s and 20 s a slice
// waits 20 s. The mode returned is that of the winning source, or 0 if none has a delay.
void DeviceFractionCollection::getBiggestDelayOfAllActiveTriggerSources(double flow, double& delay, int32_t& delayMode)
{
    delay = 0.0;
    delayMode = 0;
    const auto take = [&](const std::string& name, int32_t kind) {
        double candidate = 0.0;
        int32_t mode = 0;
        (void)getDelayOfTriggerSource(flow, name, kind, candidate, mode);
        if (candidate > delay)
        {
            delay = candidate;
            delayMode = mode;
        }
    };
    for (const auto& [number, set] : peakDetectorParams)
        if (!set->getServer().empty())
            take(set->getServer(), SOURCE_KIND_PEAK_DETECTION_2);
    for (const auto& [number, line] : gpioParams)
        take(line->getServer(), SOURCE_KIND_GPIO);
    TRACE_STREAM(engineScope, 2, "getBiggestDelayOfAllActiveTriggerSources(): " << fixed3(delay));
}

// Computes the first leg by trigger type; types without a case have no delay. For external begins
// it also queues a cancel trigger, so it must run once per trigger, which doDelayTrigger ensures
// by clearing the delay mode.
double DeviceFractionCollection::calculateDelayUpToValve(const FractionTrigger* trigger)
{
    double delay = 0.0;
    int32_t delayMode = 0;
    const int32_t type = trigger->getTrigType();
    const int32_t kind = trigger->getSourceKind();
    switch (type)
    {
    case FractionTrigger::TRIG_TYPE_TIME_NEXT:
    case FractionTrigger::TRIG_TYPE_VOL_NEXT:
    case FractionTrigger::TRIG_TYPE_NOF_NEXT:
    case AEQUI_OFF:
    case FractionTrigger::TRIG_TYPE_MAN_TT_BOF:
    case MAN_TT_PRE_EOF:
    case FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AFTER_DELAY:
    case FractionTrigger::TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE:
        getBiggestDelayOfAllActiveTriggerSources(getFlow(), delay, delayMode);
        break;
    case FractionTrigger::TRIG_TYPE_MAN_BOF:
    case MAN_PRE_EOF:
        // A manual trigger under the collector's own name has no travel time. Under a source's
        // name it takes that source's delay, with detectors searched before remote lines as in
        // doFractionCollectionTRIGGER.
        if (trigger->getSourceName() != cluster.getMyName() &&
            !getDelayOfTriggerSource(getFlow(), trigger->getSourceName(), SOURCE_KIND_PEAK_DETECTION_2, delay, delayMode))
            (void)getDelayOfTriggerSource(getFlow(), trigger->getSourceName(), SOURCE_KIND_GPIO, delay, delayMode);
        break;
    case FractionTrigger::TRIG_TYPE_GPIO_BOF:
    case GPIO_PRE_EOF:
    case FractionTrigger::TRIG_TYPE_PDET_BOP:
    case PDET_PRE_EOP:
        if (kind >= 1 && kind <= SOURCE_KIND_GPIO)
        {
            (void)getDelayOfTriggerSource(getFlow(), trigger->getSourceName(), kind, delay, delayMode);
            // Done here because the delay is first known at this point. The begin's due time does
            // not contain it yet, so it is passed along separately.
            if (type == FractionTrigger::TRIG_TYPE_GPIO_BOF || type == FractionTrigger::TRIG_TYPE_PDET_BOP)
                pushCancelFraction(trigger, delay);
        }
        break;
    default: break;
    }
    TRACE_STREAM(calcDelayScope, 2,
                 "DeviceFractionCollection::calculateDelayUpToValve( "
                     << FractionTrigger::getTriggerTypeString(type) << " ): " << trigger->getSourceName() << " delay "
                     << fixed3(delay));
    return delay;
}

// Queues a trigger that ends the time-based fraction shortly before a peak arrives; this matters
// just in modes 5 and 6, where slices run outside the peaks. Example: a begin raised at 100 s with
// 12 s delay and an advance of 2 s is cancelled for at 110 s, ahead of the begin at 112 s.
void DeviceFractionCollection::pushCancelFraction(const FractionTrigger* begin, double delay)
{
    const int32_t mode = currentTriggerMode();
    if (mode != 5 && mode != 6)
        return;
    auto* cancel = new FractionTrigger(CANCEL_FRACTION, begin->getDueTime() + delay - cancelAdvance, 0.0, 0.0, 0, 0.0,
                                       false);
    cancel->setSourceKind(begin->getSourceKind());
    cancel->setSourceName(begin->getSourceName());
    cancel->setSignalId(begin->getSignalId());
    TRACE_STREAM(calcDelayScope, 2, "DeviceFractionCollection::calculateDelayUpToValve(): push TRIG_TYPE_CANCEL_FRACTION");
    pushTrigger(cancel);
}

// Stops slicing ahead of an arriving peak. The mode, the detector's on state and the collecting
// state are checked again, as they may have changed while the trigger waited. A cancel raised for
// a remote line is dropped by the test of the kind.
int32_t DeviceFractionCollection::processTrigger_CANCEL_FRACTION(const FractionTrigger* trigger, double now)
{
    const int32_t mode = currentTriggerMode();
    const int32_t kind = trigger->getSourceKind();
    if ((mode != 5 && mode != 6) || (kind != 1 && kind != SOURCE_KIND_PEAK_DETECTION_2))
        return DELETE;
    const PeakDetectorParamsComplete* set = findPeakDetectorParams(trigger->getSourceName(), trigger->getSignalId());
    if (set == nullptr || set->getOn() != 1 || collectingState != TIME_BASED)
        return DELETE;
    TRACE_STREAM(engineScope, 2, "DeviceFractionCollection::processTrigger_CANCEL_FRACTION()");
    // The running repetition ends and its AEQUI_OFF closes the time-based fraction.
    stopSlicing(now);
    return DELETE;
}

// Computes the second leg. The way to the tip counts only for sources whose delay comes from a
// volume; the additional delay is added for every trigger. Example with 1.5 s to the tip and 0.2 s
// additional: a source in mode 2 or 3 gives 1.7 s, one with a fixed time 0.2 s.
double DeviceFractionCollection::calculateDelayFromValveToTipOfNeedle(const FractionTrigger* trigger)
{
    double unused = 0.0;
    int32_t sourceMode = 0;
    (void)getDelayOfTriggerSource(getFlow(), trigger->getSourceName(), trigger->getSourceKind(), unused, sourceMode);
    // A manual time-table end always counts as one of dead volumes.
    if (trigger->getTrigType() == FractionTrigger::TRIG_TYPE_MAN_TT_EOF)
        sourceMode = 2;
    const double delay = (sourceMode == 2 || sourceMode == 3 ? valveToTipDelay() : 0.0) + additionalDelay;
    const int32_t type = trigger->getTrigType();
    const bool named = type == FractionTrigger::TRIG_TYPE_TIME_NEXT || type == FractionTrigger::TRIG_TYPE_VOL_NEXT ||
                        type == FractionTrigger::TRIG_TYPE_NOF_NEXT || type == AEQUI_OFF ||
                        type == FractionTrigger::TRIG_TYPE_MAN_BOF || type == FractionTrigger::TRIG_TYPE_MAN_TT_BOF ||
                        type == FractionTrigger::TRIG_TYPE_MAN_EOF || type == FractionTrigger::TRIG_TYPE_MAN_TT_EOF ||
                        type == FractionTrigger::TRIG_TYPE_GPIO_BOF || type == FractionTrigger::TRIG_TYPE_GPIO_EOF ||
                        type == FractionTrigger::TRIG_TYPE_PDET_BOP || type == FractionTrigger::TRIG_TYPE_PDET_EOP;
    // The delay applies whatever the type; the trace names the source only for the types that end or
    // begin a fraction.
    if (named)
        TRACE_STREAM(calcDelayScope, 2,
                     "DeviceFractionCollection::calculateDelayFromValveToTipOfNeedle( "
                         << FractionTrigger::getTriggerTypeString(type) << " ): " << trigger->getSourceName() << " delay "
                         << fixed3(delay));
    else
        TRACE_STREAM(calcDelayScope, 2,
                     "DeviceFractionCollection::calculateDelayFromValveToTipOfNeedle( "
                         << FractionTrigger::getTriggerTypeString(type) << " ): nothing to do");
    return delay;
}

// Lets an end that was waiting for its travel time take effect before a newer begin. Example: an
// end due at 107.5 s meets a begin executed at 107 s; the end is moved to 107 s and processed
// first, so it closes the old fraction and not the new one.
void DeviceFractionCollection::checkForPendingEndOfFractionTrigger(FractionTrigger* begin, double now)
{
    FractionTrigger* end = executeTriggers.popEndOfFractionTrigger();
    if (end == nullptr)
        return;
    // Trigger numbers decide which of the two is older. An end numbered after the begin belongs to
    // a later moment and goes back into the list unchanged.
    if (end->getTrigNum() >= begin->getTrigNum())
    {
        pushTrigger(end);
        return;
    }
    TRACE_STREAM(engineScope, 2,
                 "DeviceFractionCollection::checkForPendingEndOfFractionTrigger()" << fixed3(end->getDueTime())
                                                                                   << "sec --> new "
                                                                                   << fixed3(begin->getDueTime()));
    end->setDueTime(begin->getDueTime());
    // The nested call takes over the popped end. It does not lead back here for an end, because
    // doDelayTrigger makes this check for begin types only.
    processSingleTrigger(end, now);
}

// Takes ownership: the trigger is either stored or deleted here. At most one trigger per type is
// parked, so a newer one replaces the older and a long manual fraction does not pile up slices.
void DeviceFractionCollection::doParkTrigger(FractionTrigger* trigger)
{
    const int32_t type = trigger->getTrigType();
    const bool parkable = type == FractionTrigger::TRIG_TYPE_TIME_NEXT || type == FractionTrigger::TRIG_TYPE_VOL_NEXT ||
                          type == FractionTrigger::TRIG_TYPE_NOF_NEXT || type == FractionTrigger::TRIG_TYPE_GPIO_BOF ||
                          type == FractionTrigger::TRIG_TYPE_PDET_BOP || type == FractionTrigger::TRIG_TYPE_RECOVER_BEGIN;
    if (!parkable)
    {
        TRACE_STREAM(engineScope, 2, "DeviceFractionCollection::doParkTrigger(): wrong trigger type " << trigger->toString());
        delete trigger;
        return;
    }
    doDeleteParkedTrigger(type);
    TRACE_STREAM(engineScope, 2, "DeviceFractionCollection::doParkTrigger(): " << trigger->toString());
    parkedTriggers.pushTrigger(trigger);
}

void DeviceFractionCollection::doDeleteParkedTrigger(int32_t type)
{
    FractionTrigger* parked = parkedTriggers.popTriggerByType(type);
    if (parked == nullptr)
        return;
    TRACE_STREAM(engineScope, 2, "DeviceFractionCollection::doDeleteParkedTrigger(): " << parked->toString());
    delete parked;
}

// Returns one parked trigger per call to the list, external begins before slices and slices before
// recovery. The result tells whether there was one.
bool DeviceFractionCollection::takeBackParkedTrigger()
{
    for (int32_t type : {FractionTrigger::TRIG_TYPE_GPIO_BOF, FractionTrigger::TRIG_TYPE_PDET_BOP,
                         FractionTrigger::TRIG_TYPE_TIME_NEXT, FractionTrigger::TRIG_TYPE_VOL_NEXT,
                         FractionTrigger::TRIG_TYPE_NOF_NEXT, FractionTrigger::TRIG_TYPE_RECOVER_BEGIN})
    {
        if (FractionTrigger* parked = parkedTriggers.popTriggerByType(type))
        {
            // Tells processTrigger_EXTERNAL_BOF to rely on the source's present peak state instead
            // of setting it to in peak.
            parked->setReactivated(true);
            pushTrigger(parked);
            return true;
        }
    }
    return false;
}

// Does not act at once but queues an overfill with the current run time, so that it is handled by
// processTrigger_OVERFILL in order with the other triggers.
void DeviceFractionCollection::handleOverfillTriggerFromOtherClusterMember()
{
    TRACE_STREAM(engineScope, 2, "DeviceFractionCollection::handleOverfillTriggerFromOtherClusterMember()");
    auto* overfill = new FractionTrigger(FractionTrigger::TRIG_TYPE_OVERFILL, getRunTime(), 0.0, 0.0, 0, 0.0, false);
    overfill->setSourceName(cluster.getMyName());
    pushTrigger(overfill);
}

// Turns a manual begin or end request, from the host or from the time table, into a trigger. A
// host request naming an unknown source is refused with 502; the name is ignored for time-table
// requests.
int32_t DeviceFractionCollection::doFractionCollectionTRIGGER(bool begin, bool fromHost, const std::string& sourceName)
{
    constexpr int32_t REPLY_REFUSED = 502;
    constexpr int32_t SOURCE_KIND_MANUAL = 4;
    const bool named = fromHost && !sourceName.empty();
    // A peak-detector set that names the source, else a remote line of that name.
    bool known = false;
    for (const auto& [number, set] : peakDetectorParams)
        known = known || (named && !set->getServer().empty() && RemoteClient::sameName(set->getServer(), sourceName));
    for (const auto& [number, line] : gpioParams)
        known = known || (named && RemoteClient::sameName(line->getServer(), sourceName));
    if (named && !known)
    {
        TRACE_STREAM(engineScope, 1, "doFractionCollectionTRIGGER(): unknown TriggerSource " << sourceName);
        return REPLY_REFUSED;
    }
    const double now = getRunTime();
    // A run time of 0 counts as not being in a run. The request is then answered like an accepted
    // one, but no trigger is queued.
    if (now == 0.0)
    {
        TRACE_STREAM(engineScope, 2, "doFractionCollectionTRIGGER(): not in Run");
        return 0;
    }
    TRACE_STREAM(engineScope, 2,
                 "doFractionCollectionTRIGGER(): " << (begin ? "bof" : "eof") << (fromHost ? "" : "-TT")
                                                   << (named ? " (" + sourceName + ")" : std::string()));
    // An end enters as a PRE_EOF type, because it still has the way from the valve to the tip
    // ahead; it becomes the real end in changeTriggerType_PRE_EOF_to_EOF.
    const int32_t type = begin ? (fromHost ? FractionTrigger::TRIG_TYPE_MAN_BOF : FractionTrigger::TRIG_TYPE_MAN_TT_BOF)
                               : (fromHost ? MAN_PRE_EOF : MAN_TT_PRE_EOF);
    // Time-table requests and those naming a source wait until the liquid has reached the valve. A
    // host request without a name refers to the present moment and skips that leg.
    auto* trigger = new FractionTrigger(type, now, 0.0, 0.0, named || !fromHost ? DELAY_UP_TO_VALVE : 0, 0.0, false);
    trigger->setSourceName(named ? sourceName : cluster.getMyName());
    trigger->setSourceKind(SOURCE_KIND_MANUAL);
    pushTrigger(trigger);
    return 0;
}
