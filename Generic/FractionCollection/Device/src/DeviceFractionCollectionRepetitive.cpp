// The repetitions of the slicing trigger modes: whether a changed trigger mode needs processing, the
// take-over of a new set, the start and stop of repetitions at the repetitive-notification
// administration and the triggers its notifications make.
#include "DeviceFractionCollection.h"

#include <algorithm>

#include "FractionTrigger.h"
#include "OSUtilSignal.h"
#include "RepetitiveNotificationSignals.h"
#include "Trace.h"
#include "TriggerModeComplete.h"

namespace
{
// Turns trigger-mode sets into repetitions that cut fractions by time, volume or number. A new set
// arrives inside a trigger, is copied to triggerModeCurrent and compared with triggerModePrevious;
// if the difference matters, the old repetition is stopped and a new one started at the
// administration. Its notifications come back by id and are turned into triggers for the queue.
// The map repetitions holds what each id stands for, and runningRepetitionId names the one in
// force, so a late notification of a stopped repetition can be told apart.
TraceScope repetitiveScope("DeviceFractionCollectionRepetitive");
TraceScope& triggerModeScope = DeviceFractionCollection::traceScope();

// Lies just above COUNTER_MASK, so its low 24 bits are all zero; an id with a counter other than 0
// can't be equal to it.
constexpr int32_t NO_REPETITION = 0x1000000;
constexpr int32_t COUNTER_MASK = 0xFFFFFF;
constexpr int32_t AEQUI_OFF = FractionTrigger::TRIG_TYPE_AEQUI_OFF;
constexpr int32_t CANCEL_FRACTION = FractionTrigger::TRIG_TYPE_CANCEL_FRACTION;
constexpr int32_t RINSE_MODE = 10;
constexpr int32_t RINSE_ABORT_MODE_LEFT = 11;
constexpr double SMALLEST_SLICE = 1.0;

bool sameTime(const TriggerModeComplete& a, const TriggerModeComplete& b)
{
    return a.timeSlice == b.timeSlice;
}

bool sameVolume(const TriggerModeComplete& a, const TriggerModeComplete& b)
{
    return a.volumeSlice == b.volumeSlice;
}
}  // namespace

// Keeps the bits of id above the mask and replaces the low 24 by the counter. Starting from
// NO_REPETITION, a counter of 5 gives 0x1000005. The counter wraps from 0xFFFFFF to 1 and leaves
// out 0, which would give NO_REPETITION itself.
void DeviceFractionCollection::nextRepetitionId(int32_t& id)
{
    id = static_cast<int32_t>((static_cast<uint32_t>(id) & ~static_cast<uint32_t>(COUNTER_MASK)) |
                              static_cast<uint32_t>(repetitionCounter & COUNTER_MASK));
    repetitionCounter = repetitionCounter >= COUNTER_MASK ? 1 : repetitionCounter + 1;
}

// Returns true if the set differs from the current one and was taken over. The result says nothing
// about whether repetitions must change; that is the next check's task.
bool DeviceFractionCollection::updateTriggerModeCompleteAfterDelay(const TriggerModeComplete& set)
{
    if (set == *triggerModeCurrent)
        return false;
    TRACE_STREAM(triggerModeScope, 1, "updateTriggerModeCompleteAfterDelay()");
    *triggerModeCurrent = set;
    // The rest of the set is kept, but its mode becomes 0 when it must not act: in a run with the
    // method disabled, during calibration, or on the recovery collector.
    if ((isInRun() && enableMethod == 0) || isCalibrationRunning() || cluster.isRecoveryFractionCollector())
        triggerModeCurrent->mode = 0;
    return true;
}

// Answers whether going from the previous to the current mode affects the repetitions. Where
// nothing would change, a running repetition goes on undisturbed instead of being restarted, which
// would shift its next slice.
bool DeviceFractionCollection::isProcessingNecessaryDueToChangeOfTriggerMode() const
{
    const TriggerModeComplete& p = *triggerModePrevious;
    const TriggerModeComplete& n = *triggerModeCurrent;
    const int32_t P = p.getTriggerMode();
    const int32_t N = n.getTriggerMode();
    const bool x = combinedExternalState == 1;
    const bool time = sameTime(p, n);
    const bool volume = sameVolume(p, n);
    bool no = false;
    // Previous and current mode form one number: 105 is the change from mode 1 to mode 5. With
    // equal time slices and no external state of 1, both slice alike and the answer is NO; with a
    // different time slice it is YES.
    switch (P * 100 + N)
    {
    case 101: no = time; break;
    case 105: no = time && !x; break;
    case 202: no = p.numberOfFractions == n.numberOfFractions; break;
    case 303: no = volume; break;
    case 306: no = volume && !x; break;
    case 404: no = true; break;
    case 405:
    case 406: no = x; break;
    case 407:
    case 408: no = !x; break;
    case 501: no = time && !x; break;
    case 504: no = x; break;
    case 505: no = x || (time && !x); break;
    case 506: no = x; break;
    case 603: no = volume && !x; break;
    case 604:
    case 605: no = x; break;
    case 606: no = x || (volume && !x); break;
    case 704:
    case 706: no = !x; break;
    case 707: no = !x || (time && x); break;
    case 804:
    case 807: no = !x; break;
    case 806: no = !x || (volume && x); break;
    // A pair that is not listed leaves no at false, so a change such as 1 to 2 is processed
    // whatever the slices are.
    default: break;
    }
    TRACE_STREAM(triggerModeScope, 1,
                 "isProcessingNecessaryDueToChangeOfTriggerMode(): " << (no ? "NO" : "YES"));
    return !no;
}

// Derives two codes from the run state and the modes for startStopRepitition: type says what to
// start, kind what to stop. Going from mode 1 to 3 within a run gives type 1 and kind 1, from 1 to
// 4 type 0 and kind 1, from 4 to 1 type 1 and kind 0.
void DeviceFractionCollection::processTriggerMode(double now)
{
    // The run state is refreshed before the comparison, since the branches below detect the start
    // and end of a run from it.
    triggerModeComplete->inRun = isInRun();
    triggerModeCurrent->inRun = isInRun();
    if (*triggerModeCurrent == *triggerModePrevious)
        return;
    TRACE_STREAM(triggerModeScope, 1,
                 "DeviceFractionCollection::processTriggerMode(): " << (isInRun() ? "in Run" : "not in Run"));
    const TriggerModeComplete& previous = *triggerModePrevious;
    const TriggerModeComplete& current = *triggerModeCurrent;
    const int32_t was = previous.getTriggerMode();
    const int32_t will = current.getTriggerMode();
    // Leaving the rinse mode ends its program; the needle goes on to the next fraction position.
    if (was == RINSE_MODE)
        (void)abortFractionCollectionRINSE(RINSE_ABORT_MODE_LEFT, 2);
    const bool x = combinedExternalState == 1;
    // Modes 1 to 3 slice by themselves, 5 and 6 while the combined external state is not 1, and 7
    // and 8 while it is 1.
    const bool wasSlicing =
        (was >= 1 && was <= 3) || ((was == 5 || was == 6) && !x) || ((was == 7 || was == 8) && x);
    const bool willSlice = (will >= 1 && will <= 3) || ((will == 5 || will == 6) && !x);
    int32_t type = 0;
    int32_t kind = 0;
    if (previous.inRun && !current.inRun)
        kind = 2;
    else if (!previous.inRun && current.inRun)
    {
        if (current.getEarliestChangeTime() == 0.0)
            type = 2;
        else
            type = willSlice ? 1 : 0;
    }
    else if (previous.inRun && current.inRun)
    {
        type = willSlice ? 1 : 0;
        kind = wasSlicing || !willSlice ? 1 : 0;
    }
    startStopRepitition(type, kind, now);
    // Type 2 starts nothing yet. The previous set is left as it was, so the next call still sees
    // the change into the run.
    if (type != 2)
        *triggerModePrevious = *triggerModeCurrent;
}

// Stops first, then starts. Kind 1 ends the slicing with a trigger and stops the repetition, kind
// 2 only stops it. Type 1 cuts a first slice now and repeats, type 3 only repeats, and other types
// start nothing.
void DeviceFractionCollection::startStopRepitition(int32_t type, int32_t kind, double now)
{
    if (kind == 1 && triggerModePrevious->getTriggerMode() != 0)
    {
        TRACE_STREAM(repetitiveScope, 1, "DeviceFractionCollection::startStopRepitition(): stop aequidistant trigger mode");
        // Executed at once; the trigger engine deletes it.
        processSingleTrigger(newOwnTrigger(AEQUI_OFF, getRunTime(), 0), now);
    }
    if ((kind == 1 || kind == 2) && runningRepetitionId != NO_REPETITION)
    {
        stopRepitition(runningRepetitionId, false);
        runningRepetitionId = NO_REPETITION;
    }
    if (type != 1 && type != 3)
        return;
    const TriggerModeComplete& current = *triggerModeCurrent;
    const int32_t mode = current.getTriggerMode();
    double timeSlice = current.timeSlice;
    int32_t triggerType = 0;
    int32_t sourceKind = 0;
    bool timeBased = true;
    switch (mode)
    {
    case 1:
    case 5:
    case 7: triggerType = FractionTrigger::TRIG_TYPE_TIME_NEXT; sourceKind = 5; break;
    case 2: triggerType = FractionTrigger::TRIG_TYPE_NOF_NEXT; sourceKind = 7; break;
    case 3:
    case 6:
    case 8: triggerType = FractionTrigger::TRIG_TYPE_VOL_NEXT; sourceKind = 6; timeBased = false; break;
    default: break;
    }
    bool startRepetition = true;
    if (mode == 2)
    {
        // The fractions are spread up to the set's next change or the stop time, whichever is
        // earlier. If neither is known, there is no end to divide by and no repetition is started,
        // though type 1 still makes its first trigger.
        double end = current.getEarliestChangeTime();
        if (end == TriggerModeComplete::NO_TIME)
        {
            end = stopTime;
            startRepetition = stopTime != 0.0;
        }
        else if (stopTime != 0.0 && stopTime < end)
            end = stopTime;
        // The slices reach the valve as late as the slowest external source's peaks.
        double delay = 0.0;
        int32_t delayMode = 0;
        getBiggestDelayOfAllActiveTriggerSources(getFlow(), delay, delayMode);
        // With now 2.0, end 12.0, delay 0.5 and 5 fractions the slice is 10.5 / 5 = 2.1. With 20
        // fractions it would be 0.525 and is raised to 1.0. A count of 0 is taken as 1.
        timeSlice = std::max((delay + end - now) / std::max(current.numberOfFractions, 1), SMALLEST_SLICE);
    }
    if (type == 1)
    {
        FractionTrigger* first = newOwnTrigger(triggerType, now, 0);
        first->setSourceKind(sourceKind);
        pushTrigger(first);
    }
    if (!startRepetition)
        return;
    // Still set if the caller asked for a start without a stop; two repetitions at once would cut
    // twice.
    if (runningRepetitionId != NO_REPETITION)
    {
        stopRepitition(runningRepetitionId, true);
        runningRepetitionId = NO_REPETITION;
    }
    int32_t id = NO_REPETITION;
    nextRepetitionId(id);
    // Entered before the start signal goes out, because a notification whose id is not in the map
    // is dropped.
    repetitions[id] = Repetition{id, false, timeSlice, current.volumeSlice, current.numberOfFractions, triggerType};
    runningRepetitionId = id;
    TRACE_STREAM(repetitiveScope, 1,
                 "DeviceFractionCollection::startStopRepitition(): start new RepNot #"
                     << id << " time-slice: " << TraceFormat("%.3f", timeSlice));
    if (repetitiveNotificationAdminPid != -1)
        OSUtil::Send(new RepetitiveNotificationStartSignal(id, timeBased ? 1 : 0, current.volumeSlice, timeSlice, true,
                                                           false, 0.0, 0.0),
                     repetitiveNotificationAdminPid);
}

// Marks the entry instead of erasing it. Notifications already on their way still find it and are
// dropped as stopped; the entry goes when the administration confirms the stop. It also lets
// stopAllRepititions call this while it iterates over the map.
void DeviceFractionCollection::stopRepitition(int32_t id, bool force)
{
    auto found = repetitions.find(id);
    if (found == repetitions.end() || found->second.stopped)
        return;
    TRACE_STREAM(repetitiveScope, 1,
                 "DeviceFractionCollection::stopRepitition(): " << (force ? "force " : " ") << "stop RepNot #" << id);
    if (repetitiveNotificationAdminPid != -1)
        OSUtil::Send(new RepetitiveNotificationStopSignal(id), repetitiveNotificationAdminPid);
    found->second.stopped = true;
}

void DeviceFractionCollection::stopAllRepititions()
{
    TRACE_STREAM(repetitiveScope, 1, "DeviceFractionCollection::stopAllRepititions()");
    for (const auto& [id, repetition] : repetitions)
        stopRepitition(id, true);
}

void DeviceFractionCollection::processRepetitiveNotificationStopSig(int32_t id)
{
    TRACE_STREAM(repetitiveScope, 1, "DeviceFractionCollection::processRepetitiveNotificationStopSig(): " << id);
    repetitions.erase(id);
}

void DeviceFractionCollection::processRepetitiveNotification(int32_t id, double dueTime, double dueVolume)
{
    auto found = repetitions.find(id);
    if (found == repetitions.end())
    {
        TRACE_STREAM(repetitiveScope, 1, "processRepetitiveNotification(): " << id << " UNKNOWN!");
        return;
    }
    const Repetition& repetition = found->second;
    if (repetition.stopped)
    {
        TRACE_STREAM(repetitiveScope, 1, "processRepetitiveNotification(): " << id << " is STOPPED!");
        return;
    }
    TRACE_STREAM(repetitiveScope, 1,
                 "DeviceFractionCollection::processRepetitiveNotification_TriggerMode( #"
                     << id << " ): due-time: " << TraceFormat("%.3f", dueTime) << " time-slice "
                     << TraceFormat("%.3f", repetition.timeSlice) << " vol " << TraceFormat("%.3f", repetition.volumeSlice)
                     << " nof " << repetition.numberOfFractions);
    // Indexed by the trigger type itself, so the range check below must come before the access.
    const int32_t kinds[] = {0, 5, 6, 7};
    if (repetition.triggerType < FractionTrigger::TRIG_TYPE_TIME_NEXT ||
        repetition.triggerType > FractionTrigger::TRIG_TYPE_NOF_NEXT)
        return;
    auto* trigger = new FractionTrigger(repetition.triggerType, dueTime, dueVolume, 0.0, 0, 0.0, false);
    trigger->setSourceName(cluster.getMyName());
    trigger->setSourceKind(kinds[repetition.triggerType]);
    pushTrigger(trigger);
}

// Takes the set out of the trigger and owns it from then on. The result is 3 on each path, whether
// or not the set had an effect.
int32_t DeviceFractionCollection::processTrigger_UPDATE_TRIGGER_MODE(FractionTrigger* trigger, double now)
{
    std::unique_ptr<TriggerModeComplete> set(trigger->takePendingTriggerMode());
    // The order counts: the update copies the set to triggerModeCurrent, which the last check then
    // compares. In collecting state 3 the set is therefore kept but not acted on.
    if (set == nullptr || !updateTriggerModeCompleteAfterDelay(*set) || collectingState == 3 ||
        !isProcessingNecessaryDueToChangeOfTriggerMode())
        return 3;
    processTriggerMode(now);
    // Read after the update, which may have forced the mode to 0; the set's own mode would be
    // misleading here.
    const int32_t mode = triggerModeCurrent->getTriggerMode();
    if (mode != 0 && mode != RINSE_MODE)
        processCombinedStateOfAllExternalTriggerSources(now);
    else
    {
        // No more external fractions: an open one ends here.
        std::unique_ptr<FractionTrigger> cancel(newOwnTrigger(CANCEL_FRACTION, now, 0));
        (void)endExternallyTriggeredFraction(cancel.get(), now);
        // Starts only after the open fraction has been ended above, so the rinse does not run into
        // it.
        if (mode == RINSE_MODE)
            startRinseProgramViaTriggerMode();
    }
    return 3;
}
