// The fraction execution of the fraction-collection device: the decisions of the trigger engine become
// hardware requests (begin and end of a fraction or of recovery collection, valve switches, moves and
// tray locks), and the hardware's acknowledgements move the current position, count the fractions, send
// the events and the cluster's broadcasts and make and complete the fraction records. Every execute
// copies the trigger, with its completion sync, into the request; the valve switch hands over the
// trigger itself.
#include "DeviceFractionCollection.h"

#include "CommandRefusal.h"
#include "EventController.h"
#include "FractionBeginSig.h"
#include "FractionCollectionTray.h"
#include "FractionCollectionUnit.h"
#include "FractionDataRecord.h"
#include "FractionEndSig.h"
#include "FractionLockTraySig.h"
#include "FractionSetPositionSig.h"
#include "FractionTrigger.h"
#include "RawDataTimeStamp.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
TraceScope& execScope = DeviceFractionCollection::execTriggerScope();

// These outcomes say who owns the trigger after an execute. HANDED_ON comes from the valve switch
// alone, once a request holds the trigger's pointer, so the caller must not delete it. PARK means
// the trigger was left untouched, sync included, because the cluster is inactive.
constexpr int32_t OUTCOME_HANDED_ON = 0;
constexpr int32_t OUTCOME_PARK = 2;
constexpr int32_t OUTCOME_DELETE = 3;
constexpr int32_t ERROR_NO_POSITION = 4958;
constexpr int32_t EVENT_BEGIN = 4764;
constexpr int32_t EVENT_END = 4765;
constexpr int32_t EVENT_RECOVERY_BEGIN = 4776;
constexpr int32_t EVENT_RECOVERY_END = 4777;
constexpr int32_t EVENT_NO_RECOVERY_POSITION = 4795;
// State 4 is the upper end of the range 1 to 4 for which the acknowledgements make and complete
// fraction records. States 5 and 6 open the valve without creating a record.
constexpr int32_t COLLECTING_RECOVERY = 4;
constexpr int32_t RINSE_NEEDLE = 5;
constexpr int32_t DELAY_CALIBRATION = 6;
constexpr int32_t LOCK = 1;
constexpr int32_t UNLOCK = 0;
constexpr int32_t WELL_PLATE = 1;

// A copy of the trigger that takes over its completion sync.
FractionTrigger* copyWithSync(FractionTrigger* trigger)
{
    // A missing trigger is legal: the request then carries null, and the acknowledgements cope
    // with that.
    if (trigger == nullptr)
        return nullptr;
    auto* copy = new FractionTrigger(*trigger);
    // The sync is moved, not shared, so one object completes it. A second copyWithSync on the same
    // trigger finds none left, which is why the order of the requests built from one trigger
    // matters.
    if (SyncSignal* sync = trigger->takeCompletionSync())
        (void)copy->storeCompletionSync(sync);
    return copy;
}

std::string nameOf(const FractionTrigger* trigger)
{
    return trigger != nullptr ? FractionTrigger::getTriggerTypeString(trigger->getTrigType()) : "TRIG_TYPE_NULL";
}

// True for the triggers that start a new fraction. closeValveAndMoveToNextPosition uses it to
// decide whether the valve may stay open during the move.
bool isSliceOrBegin(int32_t type)
{
    switch (type)
    {
    case FractionTrigger::TRIG_TYPE_TIME_NEXT:
    case FractionTrigger::TRIG_TYPE_VOL_NEXT:
    case FractionTrigger::TRIG_TYPE_NOF_NEXT:
    case FractionTrigger::TRIG_TYPE_MAN_BOF:
    case FractionTrigger::TRIG_TYPE_MAN_TT_BOF:
    case FractionTrigger::TRIG_TYPE_GPIO_BOF:
    case FractionTrigger::TRIG_TYPE_PDET_BOP:
        return true;
    default:
        return false;
    }
}

// Maps a trigger type to the reason number stored in the fraction record. Types not listed,
// TRIG_TYPE_NULL for a missing trigger among them, give 0.
uint16_t reasonOf(int32_t type)
{
    switch (type)
    {
    case FractionTrigger::TRIG_TYPE_TIME_NEXT: return 2;
    case FractionTrigger::TRIG_TYPE_VOL_NEXT: return 4;
    case FractionTrigger::TRIG_TYPE_NOF_NEXT: return 3;
    case FractionTrigger::TRIG_TYPE_MAN_BOF:
    case FractionTrigger::TRIG_TYPE_MAN_TT_BOF: return 10;
    case FractionTrigger::TRIG_TYPE_GPIO_BOF: return 6;
    case FractionTrigger::TRIG_TYPE_PDET_BOP: return 1;
    case FractionTrigger::TRIG_TYPE_OVERFILL: return 11;
    case FractionTrigger::TRIG_TYPE_RECOVER_BEGIN: return 8;
    default: return 0;
    }
}

// Rounds to the nearest millisecond, so 12.3456 s becomes 12346. Values beyond the 32-bit range
// are pinned to its ends, because casting an out-of-range double to an integer is undefined; the
// upper end is reached at about 2147483 s.
int32_t milliseconds(double seconds)
{
    const double value = std::round(seconds * 1000.0);
    if (value >= 2147483647.0)
        return 2147483647;
    // The lowest value is written as a subtraction because 2147483648 does not fit an int, so the
    // plain literal with a minus sign would have a wider type.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(value);
}
}  // namespace

// A connected flow signal takes precedence over the collector's own flow, even when it reads 0.
// The volume and time calculations here treat the result as microlitres per minute.
double DeviceFractionCollection::getFlow() const
{
    return actualFlowConnected != 0 ? actualFlow : collector.getFlow();
}

// Pops up to two queued triggers of each overfill type and deletes them; deleting the null from an
// empty pop does nothing. It runs at each begin and end, since an overfill time calculated for the
// previous fill no longer fits.
void DeviceFractionCollection::removePendingOverfillTriggers()
{
    for (int32_t type : {FractionTrigger::TRIG_TYPE_OVERFILL, FractionTrigger::TRIG_TYPE_RECOVERY_OVERFILL})
        for (int32_t count = 0; count < 2; ++count)
            delete executeTriggers.popTriggerByType(type);
}

// Predicts when the current position will be full and queues a trigger for that run time. With a
// maximum of 2000 ul, 500 ul already inside and a flow of 1000 ul/min, 1500 / 1000 * 60 gives 90 s
// from now. Older overfill triggers are dropped first, so they are gone even if no new one is
// made.
void DeviceFractionCollection::createOverfillTrigger(int32_t type)
{
    removePendingOverfillTriggers();
    const double maxFill = calculateMaxFillFromUserDefAndMethod(mCurrPosition);
    // A maximum of 0 means that no limit applies, so no trigger is made.
    if (maxFill == 0.0)
        return;
    double freeVolume = maxFill;
    const ODF_LocationAddress& at = mCurrPosition.location;
    // The fill volume lives in the installed position, not in mCurrPosition. If the position is
    // not installed, the whole maximum counts as free.
    if (const FractionCollectionPosition* installed =
            positions.getInstalledPosition(at.tray, at.rack, at.plate.unit, at.plate.row, at.plate.column))
        freeVolume -= installed->currentFillVolume;
    const double flow = getFlow();
    // Without flow the position never fills, and the division below would have no finite result.
    if (flow == 0.0)
        return;
    const double timeToFull = freeVolume / flow * 60.0;
    auto* trigger = new FractionTrigger(type, getRunTime() + timeToFull, 0.0, 0.0, 0, 0.0, false);
    trigger->setSourceName(cluster.getMyName());
    TRACE_STREAM(execScope, 2,
                 "createOverfillTrigger( " << FractionTrigger::getTriggerTypeString(type) << " ): freeVol "
                                           << TraceFormat("%.3f", freeVolume) << "ul, actFlow " << TraceFormat("%.3f", flow)
                                           << "ul/min --> timeToFull " << TraceFormat("%.3f", timeToFull) << "sec");
    pushTrigger(trigger);
}

// Asks the hardware to open the valve at the current position. The activity check comes before the
// pending error, so an inactive device parks the trigger and keeps the error for a later begin.
int32_t DeviceFractionCollection::executeBeginOfFraction(FractionTrigger* trigger, int32_t state)
{
    removePendingOverfillTriggers();
    if (!cluster.isActive())
    {
        TRACE_STREAM(execScope, 2, "executeBeginOfFraction(): park trigger");
        return OUTCOME_PARK;
    }
    // An error kept by closeValveAndMoveToNextPosition, such as no free position, is reported here
    // in place of opening the valve. The zeros are placeholders: the stored values replace them.
    if (pendingError.error != 0)
    {
        executeErrorOnBeginOfFraction(0, 0, 0);
        return OUTCOME_DELETE;
    }
    TRACE_STREAM(execScope, 2, "executeBeginOfFraction()");
    auto* request = new FractionBeginSig(getFlow(), needleMode, state, copyWithSync(trigger), getRunTime());
    request->needleOffset = getCalculatedNeedlePositionOffset();
    request->position = mCurrPosition.location;
    (void)hwInterface.enqueueRequest(request, getRunTime());
    // The state changes when the request is queued, not when it is done. ackBeginOfFraction sets
    // it back if the hardware refuses.
    setCollectingState(state, nullptr);
    return OUTCOME_DELETE;
}

// Opens the valve for recovery, which needs the current position to be a recovery position
// already; otherwise an event is sent and the valve is not opened.
int32_t DeviceFractionCollection::executeBeginOfRecovery(FractionTrigger* trigger)
{
    removePendingOverfillTriggers();
    if (!cluster.isActive())
    {
        TRACE_STREAM(execScope, 2, "executeBeginOfRecovery(): park trigger");
        return OUTCOME_PARK;
    }
    // Recovery is already running, so a second begin request would start another record for the
    // same collection.
    if (collectingState == COLLECTING_RECOVERY)
        return OUTCOME_DELETE;
    if (mCurrPosition.usedAs != FractionCollectionPosition::RECOVERY_POS)
    {
        TRACE_STREAM(execScope, 2, "executeBeginOfRecovery(): no valid Recovery position --> do not open valve!");
        EventController::sendEvent('V', EVENT_NO_RECOVERY_POSITION, 0);
        return OUTCOME_DELETE;
    }
    TRACE_STREAM(execScope, 2, "executeBeginOfRecovery()");
    FractionTrigger* copy = copyWithSync(trigger);
    // The copy is retyped whatever trigger led here, because beginFractionRecord picks the
    // recovery branch by trigger type. The caller's trigger keeps its own type.
    if (copy != nullptr)
        copy->setTrigType(FractionTrigger::TRIG_TYPE_RECOVER_BEGIN);
    auto* request = new FractionBeginSig(getFlow(), 0, COLLECTING_RECOVERY, copy, getRunTime());
    request->position = mCurrPosition.location;
    (void)hwInterface.enqueueRequest(request, getRunTime());
    setCollectingState(COLLECTING_RECOVERY, nullptr);
    return OUTCOME_DELETE;
}

// Queues the end request and reports through sent whether the queue accepted it;
// closeValveAndMoveToNextPosition moves on only in that case. The flag travels as beginRecovery
// and ends up in the cluster's end-of-fraction broadcast.
int32_t DeviceFractionCollection::executeEndOfFraction(FractionTrigger* trigger, uint8_t closeValve, uint8_t flag,
                                                      bool& sent)
{
    TRACE_STREAM(execScope, 2, "executeEndOfFraction(): ");
    // The request must capture collectingState before it is reset below. ackEndOfFraction decides
    // by the captured value whether a record has to be completed.
    auto* request = new FractionEndSig(closeValve, flag, collectingState, copyWithSync(trigger), requestRunTime());
    sent = hwInterface.enqueueRequest(request, getRunTime());
    setCollectingState(FC_NOT_COLLECTING, nullptr);
    return OUTCOME_DELETE;
}

// Ends recovery collection and does nothing in any other state, so an ordinary fraction is not
// closed by it.
int32_t DeviceFractionCollection::executeEndOfRecovery(FractionTrigger* trigger, uint8_t closeValve)
{
    if (collectingState != COLLECTING_RECOVERY)
        return OUTCOME_DELETE;
    TRACE_STREAM(execScope, 2, "executeEndOfRecovery(): ");
    auto* request = new FractionEndSig(closeValve, 0, COLLECTING_RECOVERY, copyWithSync(trigger), requestRunTime());
    (void)hwInterface.enqueueRequest(request, getRunTime());
    setCollectingState(FC_NOT_COLLECTING, nullptr);
    return OUTCOME_DELETE;
}

// Run time for end requests. When the clock reads 0, the last non-zero time is used: after a call
// at 600.5 s, a call at 0 still gives 600.5. Otherwise an end queued then would carry no usable
// time.
double DeviceFractionCollection::requestRunTime()
{
    const double now = getRunTime();
    if (now != 0.0)
        lastRunTime = now;
    return lastRunTime;
}

// Opens the valve for rinsing or delay calibration, or closes it. The trigger must not be null,
// since its type is read before anything else. An open value other than 0 or 1 makes no request
// and leaves the trigger with the caller.
int32_t DeviceFractionCollection::executeSwitchValve(FractionTrigger* trigger, int32_t open)
{
    const int32_t type = trigger->getTrigType();
    const int32_t state = type == FractionTrigger::TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_RINSE          ? RINSE_NEEDLE
                          : type == FractionTrigger::TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_CALIBRATION ? DELAY_CALIBRATION
                                                                                                  : FC_NOT_COLLECTING;
    if (!cluster.isActive())
    {
        TRACE_STREAM(execScope, 2, "executeSwitchValve(): in-active --> delete trigger");
        return OUTCOME_DELETE;
    }
    TRACE_STREAM(execScope, 2, "executeSwitchValve( " << nameOf(trigger) << ", " << open << ", " << state);
    FractionCollectionHWIFSig* request = nullptr;
    if (open == 1)
    {
        auto* begin = new FractionBeginSig(getFlow(), 0, state, trigger, getRunTime());
        begin->position = mCurrPosition.location;
        request = begin;
    }
    else if (open == 0)
    {
        // Closing passes the state held so far, so that an open fraction or recovery record is
        // still completed by the acknowledgement.
        auto* end = new FractionEndSig(1, 0, collectingState, trigger, getRunTime());
        end->sendAlways = type == FractionTrigger::TRIG_TYPE_STOP_RUN ? 1 : 0;
        request = end;
    }
    else
        return OUTCOME_DELETE;
    (void)hwInterface.enqueueRequest(request, getRunTime());
    setCollectingState(state, nullptr);
    // The request now holds this very trigger, hence the outcome that differs from the other
    // executes.
    return OUTCOME_HANDED_ON;
}

// Queues the tray locks for a move. It relies on mNextPosition being the target while
// mCurrPosition is still the old place. Going from tray 1 to tray 2 locks 2 first and then unlocks
// 1.
void DeviceFractionCollection::lockTraysForMove(const FractionTrigger* trigger)
{
    // Going home releases every user tray and locks none.
    if (trigger != nullptr && trigger->getTrigType() == FractionTrigger::TRIG_TYPE_MOVE_TO_HOME)
    {
        TRACE_STREAM(execScope, 2, "unlockLockTrays( all user trays )");
        for (FractionCollectionTray* tray = positions.firstTray(); tray != nullptr; tray = positions.nextTray(tray->tray))
            sendLockTray(UNLOCK, tray->tray, 1, 1, trigger);
        return;
    }
    const int32_t from = mCurrPosition.location.tray;
    const int32_t to = mNextPosition.location.tray;
    TRACE_STREAM(execScope, 2, "unlockLockTrays( " << from << " --> " << to << " )");
    // Within one tray the lock does not change.
    if (from == to)
        return;
    // Tray numbers of 0 or below are not user trays that could be locked, so they are skipped on
    // both sides of the move.
    if (to > 0)
        sendLockTray(LOCK, to, mNextPosition.location.rack, mNextPosition.location.plate.unit, trigger);
    if (from > 0)
        sendLockTray(UNLOCK, from, mCurrPosition.location.rack, mCurrPosition.location.plate.unit, trigger);
}

void DeviceFractionCollection::sendLockTray(int32_t kind, int32_t tray, int32_t rack, int32_t unit,
                                            const FractionTrigger* trigger)
{
    // A plain copy is used because the trigger is const here: its completion sync must stay with
    // it for the set-position request that follows.
    FractionTrigger* copy = trigger != nullptr ? new FractionTrigger(*trigger) : nullptr;
    (void)hwInterface.enqueueRequest(new FractionLockTraySig(kind, tray, rack, unit, copy, getRunTime()), getRunTime());
}

// Entry for lock requests that come without a trigger. Kinds other than 0, 1, 6 and 7 are ignored,
// and the answer is 0 in either case.
int32_t DeviceFractionCollection::unlockLockTrays(int32_t kind, int32_t tray, int32_t rack, int32_t unit)
{
    TRACE_STREAM(execScope, 2,
                 "unlockLockTrays( " << kind << " , TRU " << tray << ", " << rack << ", " << unit << " )");
    if (kind == 0 || kind == 1 || kind == 6 || kind == 7)
        sendLockTray(kind, tray, rack, unit, nullptr);
    return 0;
}

// Queues the lock changes and then the move to mNextPosition. mCurrPosition stays as it is until
// ackSetNextPosition confirms the move. A null trigger is allowed.
int32_t DeviceFractionCollection::executeSetNextPosition(FractionTrigger* trigger)
{
    lockTraysForMove(trigger);
    const ODF_LocationAddress& at = mNextPosition.location;
    auto* request =
        new FractionSetPositionSig(at.tray, at.rack, at.plate.unit, at.plate.row, at.plate.column, mNextPosition.usedAs,
                                   copyWithSync(trigger), needleMode, mNextPosition.currentFillVolume, getRunTime());
    request->needleOffset = getCalculatedNeedlePositionOffset();
    TRACE_STREAM(execScope, 2, "executeSetNextPosition(): " << request->toString());
    (void)hwInterface.enqueueRequest(request, getRunTime());
    return OUTCOME_DELETE;
}

// Ends the current fraction and moves on: calculate the next position, choose whether the valve
// closes, queue the end, then queue the move. Returns 0 when inactive, on success, or when another
// cluster member took over; otherwise the error answer of calculateNextPosition.
int32_t DeviceFractionCollection::closeValveAndMoveToNextPosition(double, FractionTrigger* trigger)
{
    if (!cluster.isActive())
        return 0;
    TRACE_STREAM(execScope, 2, "closeValveAndMoveToNextPosition()");
    uint8_t closeValve = 1;
    int32_t answer = calculateNextPosition(trigger);
    if (answer != 0)
    {
        // With no position left, the error is not raised now but at the next begin of fraction on
        // this device. Activity passes to the next cluster member if there is one, and this device
        // heads home with the valve closed.
        setErrorOnNextBeginOfFraction(ERROR_NO_POSITION, 1, 0);
        const bool switched = cluster.switchActivityToNextClusterMember();
        setNextPositionToHome();
        if (switched)
            answer = 0;
    }
    else if (trigger != nullptr && isSliceOrBegin(trigger->getTrigType()) && mNextPosition.isNeighbour(mCurrPosition) &&
             collectionMode == 1)
    {
        const ODF_LocationAddress& at = mCurrPosition.location;
        const FractionCollectionUnit* unit =
            positions.findUnit(FractionCollectionPositions::FIND, at.tray, at.rack, at.plate.unit);
        if (unit != nullptr && unit->grid.grid_type == WELL_PLATE)
            closeValve = 0;
    }
    bool sent = false;
    // The end request gets a copy, because executeEndOfFraction takes the completion sync from
    // whatever trigger it is given. Passing the original would leave none for the move request.
    FractionTrigger* copy = trigger != nullptr ? new FractionTrigger(*trigger) : nullptr;
    (void)executeEndOfFraction(copy, closeValve, 1, sent);
    delete copy;
    // Without an accepted end request there is no move, so the needle is not sent on while the
    // fraction is still open.
    if (sent)
        (void)executeSetNextPosition(trigger);
    return answer;
}

// Sends the given error unless one is pending, which then wins and is cleared so that it is
// reported once. param2 appears in the trace but is not sent.
void DeviceFractionCollection::executeErrorOnBeginOfFraction(int32_t error, int32_t param1, int32_t param2)
{
    if (pendingError.error != 0)
    {
        error = pendingError.error;
        param1 = pendingError.trigType;
        param2 = pendingError.parameter;
        pendingError = PendingError();
    }
    TRACE_STREAM(execScope, 2,
                 "executeErrorOnBeginOfFraction(): err " << error << " p1 " << param1 << " p2 " << param2);
    EventController::sendError(error, param1);
}

// Handles the hardware's answer to a begin request. The completion sync is sent before the reply
// is examined, so a waiter is released on refusal as well.
void DeviceFractionCollection::ackBeginOfFraction(FractionBeginSig& request)
{
    std::unique_ptr<FractionTrigger> trigger(request.takeTrigger());
    if (trigger)
        trigger->sendCompletionSync();
    const int32_t state = request.collectingState;
    if (request.getReply() != FractionCollectionHWIFSig::REPLY_DONE)
    {
        TRACE_STREAM(execScope, 2, "ackBeginOfFraction( " << nameOf(trigger.get()) << " ): refused by HW!");
        // Takes back the state that was set when the request was queued.
        setCollectingState(FC_NOT_COLLECTING, nullptr);
    }
    else if (state >= 1 && state <= COLLECTING_RECOVERY)
        beginFractionRecord(trigger.get(), request.getRunTime());
    else if (state == RINSE_NEEDLE)
        TRACE_STREAM(execScope, 2, "ackBeginOfFraction( " << nameOf(trigger.get()) << " ): RINSE_NEEDLE");
    else if (state == DELAY_CALIBRATION)
        TRACE_STREAM(execScope, 2, "ackBeginOfFraction( " << nameOf(trigger.get()) << " ): DELAY_CALIBRATION");
    hwInterface.handleReply(&request, getRunTime());
}

// Books a confirmed begin: event, count, broadcast, overfill trigger, then the record. Recovery is
// recognised by trigger type and gets fraction number 0, with neither a count nor a broadcast.
void DeviceFractionCollection::beginFractionRecord(const FractionTrigger* trigger, double time)
{
    const int32_t type = trigger != nullptr ? trigger->getTrigType() : FractionTrigger::TRIG_TYPE_NULL;
    const uint16_t reason = reasonOf(type);
    TRACE_STREAM(execScope, 2, "ackBeginOfFraction( " << FractionDataRecord::reasonName(reason) << " ): OK");
    const bool recovery =
        type == FractionTrigger::TRIG_TYPE_RECOVER_BEGIN || type == FractionTrigger::TRIG_TYPE_RECOVERY_OVERFILL;
    int32_t fractionNumber = 0;
    if (recovery)
    {
        EventController::sendEvent('V', EVENT_RECOVERY_BEGIN, milliseconds(time));
        const ODF_LocationAddress& at = mCurrPosition.location;
        setCurrentRecoveryPosition(at.tray, at.rack, at.plate.unit, at.plate.row, at.plate.column,
                                   FractionCollectionPosition::RECOVERY_POS);
    }
    else
    {
        EventController::sendEvent('V', EVENT_BEGIN, milliseconds(time));
        // An overfill continues the same fraction in another position, so the number stays. From
        // 7, a time slice makes it 8, and an overfill after that still reports 8.
        if (type != FractionTrigger::TRIG_TYPE_OVERFILL)
            ++fractionCounter;
        cluster.sendBeginOfFractionToAll(fractionCounter);
        (void)resolvedRowColumn(mCurrPosition, mLPLAPosition);
        fractionNumber = fractionCounter;
    }
    // Scheduled here rather than when the begin was queued, so that the time to full counts from
    // the confirmed opening. Recovery gets its own overfill type, so a later trigger is again
    // booked as recovery.
    createOverfillTrigger(recovery ? FractionTrigger::TRIG_TYPE_RECOVERY_OVERFILL : FractionTrigger::TRIG_TYPE_OVERFILL);
    const ODF_LocationAddress& at = mCurrPosition.location;
    auto record = std::make_unique<FractionDataRecord>(
        analysisId, runId, 0, fractionNumber, at.tray, at.rack, at.plate.unit, at.plate.row, at.plate.column, type,
        trigger != nullptr ? trigger->getSourceKind() : 0, trigger != nullptr ? trigger->getSourceName() : "",
        FractionDataRecord::RunTimePoint{time, time, 0.0}, getFlow(), rawDataSources[0], rawDataManagerPid,
        rawDataTimerPid, diagBuffer("FC_FractionDataFile"));
    // Reason and start volume are set before the begin event is sent from the record, and the
    // record is moved into the collection last, since the local pointer is empty afterwards.
    record->setReason(reason);
    record->setPosVolumeBoF(getVolumePosition(mCurrPosition));
    (void)record->copyAndSendForFractionEvent(FractionDataRecord::EVENT_BEGIN, nullptr, rawDataSources[1],
                                              diagBuffer("FC_FractionEvents"), rawDataManagerPid, rawDataTimerPid);
    insertFractionRecord(std::move(record));
}

// Handles the hardware's answer to an end request. An aborted one is queued again under the same
// signal id with the trigger moved into it, and the record stays open until that repeat is
// answered.
void DeviceFractionCollection::ackEndOfFraction(FractionEndSig& request)
{
    if (request.getReply() == FractionCollectionHWIFSig::REPLY_ABORTED)
    {
        TRACE_STREAM(execScope, 2, "ackEndOfFraction(  ): aborted");
        auto* again = new FractionEndSig(request.closeValve, request.beginRecovery, request.collectingState,
                                         request.takeTrigger(), getRunTime());
        again->setSigId(request.getSigId());
        hwInterface.handleReply(&request, getRunTime());
        (void)hwInterface.enqueueRequest(again, getRunTime());
        return;
    }
    // A failed end is traced, but the record is still completed below.
    const bool ok = request.getReply() == FractionCollectionHWIFSig::REPLY_DONE;
    if (!ok)
        TRACE_STREAM(execScope, 2, "ackEndOfFraction(  ): failed");
    std::unique_ptr<FractionTrigger> trigger(request.takeTrigger());
    TRACE_STREAM(execScope, 2,
                 "ackEndOfFraction( " << nameOf(trigger.get()) << " ): " << (ok ? "OK" : "failed") << ", collectState "
                                      << request.collectingState);
    // The state must come from the request: the device's own collectingState was already reset
    // when the end was queued.
    if (request.collectingState >= 1 && request.collectingState <= COLLECTING_RECOVERY)
        endFractionRecord(request, trigger.get());
    hwInterface.handleReply(&request, getRunTime());
}

// Books an end: event, broadcast, remembered positions, then times and volume of the open record,
// which is sent and handed to the raw data.
void DeviceFractionCollection::endFractionRecord(const FractionEndSig& request, const FractionTrigger* trigger)
{
    removePendingOverfillTriggers();
    // A request without a positive run time takes the current one.
    const double end = request.getRunTime() > 0.0 ? request.getRunTime() : getRunTime();
    const bool recovery = request.collectingState == COLLECTING_RECOVERY;
    EventController::sendEvent('V', recovery ? EVENT_RECOVERY_END : EVENT_END, milliseconds(end));
    if (!recovery)
        cluster.sendEndOfFractionToAll(request.beginRecovery != 0);
    if (mCurrPosition.usedAs == FractionCollectionPosition::NORMAL_POS)
    {
        // mFPLAPosition is filled once, at the first end in a normal position, and fplaRecorded
        // keeps later ends from overwriting it; mLPLAPosition is renewed each time.
        if (fplaRecorded == 0)
        {
            (void)resolvedRowColumn(mCurrPosition, mFPLAPosition);
            fplaRecorded = 1;
        }
        (void)resolvedRowColumn(mCurrPosition, mLPLAPosition);
    }
    FractionDataRecord* record = nullptr;
    // Takes the first record whose end is not set. Records that already ended may still be in the
    // map if the raw data has not accepted them.
    for (auto& [number, open] : fractionRecords)
        if (!open->isEndSet())
        {
            record = open.get();
            break;
        }
    if (record == nullptr)
    {
        // A begin that the hardware refused while its end was already queued leaves no record: the end
        // is acknowledged all the same, without a record to complete.
        TRACE_FORCE_STREAM("ackEndOfFraction(): no " << (fractionRecords.empty() ? "" : "open ")
                                                     << "FractionDataRecord in map!");
        return;
    }
    const FractionDataRecord::RunTimePoint endPoint{end, end, 0.0};
    double delay = 0.0;
    // For a detector or GPIO end, or a manual end from another source, the valve-to-tip time is
    // subtracted to get the true end. With 50 ul dead volume and 1000 ul/min that is 3 s, so an
    // end at 120 s has its true end at 117 s.
    if (trigger != nullptr && trigger->getDelay() > 0.0)
    {
        const int32_t type = trigger->getTrigType();
        if (type == FractionTrigger::TRIG_TYPE_GPIO_EOF || type == FractionTrigger::TRIG_TYPE_PDET_EOP ||
            (type == FractionTrigger::TRIG_TYPE_MAN_EOF && trigger->getSourceName() != cluster.getMyName()))
            delay = valveToTipDelay();
    }
    // A short fraction could otherwise get a true end that lies before its begin.
    const double trueEndTime = std::max(end - delay, record->getBegin().real);
    record->setTrueEnd(FractionDataRecord::RunTimePoint{trueEndTime, trueEndTime, 0.0});
    // The flow may already be 0 when the end arrives; the flow noted at the begin then stands in,
    // so the volume does not become 0.
    const double flow = getFlow() != 0.0 ? getFlow() : record->getFlow();
    // Volume uses the valve's end time, not the true end: from 60 s to 120 s at 500 ul/min gives
    // 500 ul. It is never negative.
    const double volume = std::max(0.0, (end - record->getBegin().real) * flow / 60.0);
    // The check works on a copy, so mCurrPosition cannot be altered by it.
    FractionCollectionPosition where = mCurrPosition;
    if (doesPositionExist("ackEndOfFraction", where, true))
    {
        const ODF_LocationAddress& at = where.location;
        // The volume is added to the installed position, where createOverfillTrigger reads it
        // again if the same position is used later.
        if (FractionCollectionPosition* installed =
                positions.getInstalledPosition(at.tray, at.rack, at.plate.unit, at.plate.row, at.plate.column))
        {
            (void)installed->addToCurrentFillVolume(volume);
            hwInterface.sendFillVolumeFeedBack(at.tray, at.rack, at.plate.unit, at.plate.row, at.plate.column,
                                               installed->currentFillVolume);
        }
    }
    record->setTotalPosVolumeEoF(getVolumePosition(mCurrPosition));
    record->setEnd(endPoint, volume, 0);
    (void)record->copyAndSendForFractionEvent(FractionDataRecord::EVENT_END, record->copyTimeStamp(), rawDataSources[1],
                                              diagBuffer("FC_FractionEvents"), rawDataManagerPid, rawDataTimerPid);
    // The record leaves the map only when the raw data accepted it. Erasing destroys it, so the
    // pointer must not be used after this.
    if (record->putMeToRawData())
        fractionRecords.erase(record->getRecordNumber());
}

// Seconds the liquid needs from valve to tip. Flow is per minute, hence the division by 60;
// without positive flow the delay is 0.
double DeviceFractionCollection::valveToTipDelay() const
{
    const double flow = getFlow();
    return flow > 0.0 ? deadVolumeValveToTip / (flow / 60.0) : 0.0;
}

// This is where a move takes effect: mCurrPosition changes on a done reply and in no other case.
// An aborted move is queued again with the same signal id.
void DeviceFractionCollection::ackSetNextPosition(FractionSetPositionSig& request)
{
    TRACE_STREAM(execScope, 2, "ackSetNextPosition(): " << request.toString());
    std::unique_ptr<FractionTrigger> trigger(request.takeTrigger());
    if (request.getReply() == FractionCollectionHWIFSig::REPLY_DONE)
    {
        mCurrPosition = FractionCollectionPosition(request.tray, request.rack, request.unit, request.row, request.col,
                                                   request.usedAs);
        if (request.row == 0)
            mCurrPosition.location.SetRowColOrIndex(request.tray, request.rack, request.unit, 0, request.col);
        enterPositionRow("  set", trigger.get(), "TRIG_TYPE_NULL", 0, mCurrPosition);
        if (trigger && trigger->getTrigType() == FractionTrigger::TRIG_TYPE_MOVE_TO_RINSE)
            cluster.sendBeginOfFractionToAll(fractionCounter);
        // Must follow the update of mCurrPosition, so that the answer is judged by the new place.
        answerEndRunDoneAtHome();
    }
    else if (request.getReply() == FractionCollectionHWIFSig::REPLY_ABORTED)
    {
        // release() passes the trigger on to the repeated request; otherwise the unique_ptr would
        // delete it on return.
        auto* again = new FractionSetPositionSig(request.tray, request.rack, request.unit, request.row, request.col,
                                                 request.usedAs, trigger.release(), request.needle, request.actVolume,
                                                 getRunTime());
        again->setSigId(request.getSigId());
        hwInterface.handleReply(&request, getRunTime());
        (void)hwInterface.enqueueRequest(again, getRunTime());
        return;
    }
    hwInterface.handleReply(&request, getRunTime());
}

// An aborted request is repeated under its old signal id for the even kinds 0 to 6, unlocking
// among them. An aborted LOCK, kind 1, is not repeated. The repeat carries no trigger.
void DeviceFractionCollection::ackLockTray(FractionLockTraySig& request)
{
    TRACE_STREAM(execScope, 2, "ackLockTray(): " << request.toString());
    const bool again = request.getReply() == FractionCollectionHWIFSig::REPLY_ABORTED &&
                       (request.lock == 0 || request.lock == 2 || request.lock == 4 || request.lock == 6);
    hwInterface.handleReply(&request, getRunTime());
    if (!again)
        return;
    auto* repeated = new FractionLockTraySig(request.lock, request.tray, request.rack, request.unit, nullptr, getRunTime());
    repeated->setSigId(request.getSigId());
    (void)hwInterface.enqueueRequest(repeated, getRunTime());
}

// Returns the number of incomplete fraction records, 0 meaning that the analysis may end. If some
// remain, the command's first value picks the reaction: 1 takes its sync and frees it, 2 refuses
// the command, and others just get the count.
int32_t DeviceFractionCollection::checkAnalysisEnd(TotabSignal& command)
{
    const int32_t incomplete = incompleteFractionRecords();
    if (incomplete == 0)
        return 0;
    switch (command.getInt(0, 0))
    {
    case 1:
        if (SyncSignal* sync = command.takeSyncSignalIfAny())
            sync->free();
        break;
    case 2:
        // The stop it asks for is refused.
        RefuseCommand(command, incomplete, "~FRACCOL:ANAENDOK: fraction data not complete!");
        break;
    default: break;
    }
    return incomplete;
}

// Packs the address into decimal digits: tray 2, rack 1, unit 3 becomes 201030000. The sum is done
// in 64 bits and clamped, because tray 22, rack 1, unit 1 would give 2201010000, which is above
// the 32-bit maximum.
int32_t DeviceFractionCollection::trayChangeEventParameter(int32_t tray, int32_t rack, int32_t unit)
{
    const int64_t value = ((static_cast<int64_t>(tray) * 100 + rack) * 100 + unit) * 10000;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Reacts to kinds 13 to 15 for a unit that is installed and no longer untouched; anything else is
// ignored without an event.
void DeviceFractionCollection::checkTrayChange(int32_t kind, int32_t tray, int32_t rack, int32_t unit)
{
    constexpr int32_t FIRST_KIND = 13;
    constexpr int32_t LAST_KIND = 15;
    constexpr int32_t EVENT_TRAY_CHANGED = 4767;
    if (kind < FIRST_KIND || kind > LAST_KIND)
        return;
    const FractionCollectionUnit* installed = positions.findUnit(FractionCollectionPositions::FIND, tray, rack, unit);
    if (installed == nullptr || installed->isUntouched())
        return;
    EventController::sendEvent('V', EVENT_TRAY_CHANGED, trayChangeEventParameter(tray, rack, unit));
    // Remembered positions in the changed unit lose their row and column but keep tray, rack and
    // unit, so they no longer point at a particular place in it.
    for (FractionCollectionPosition* position : {&mLPLAPosition, &mCurrentRecoveryPosition})
    {
        ODF_LocationAddress& at = position->location;
        if (at.tray == tray && at.rack == rack && at.plate.unit == unit)
            at.plate.SetRowColOrIndex(unit, 0, 0);
    }
}
