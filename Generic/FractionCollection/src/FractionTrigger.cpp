/*
 * Numbers the triggers, works out when one is due and hands on the two objects it may carry. The
 * constructors draw the number from one atomic counter, so triggers made on different threads need
 * no lock for it. A completion sync and a pending trigger mode stay with the trigger until they
 * are taken out; on destruction a sync still held is sent and a mode still held is deleted.
 */
#include "FractionTrigger.h"

#include "Assertion.h"
#include "SyncSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TriggerModeComplete.h"

#include <atomic>
#include <limits>

namespace
{
TraceScope triggerScope("FractionTrigger");

// Indexed by the type number, so a name's place is its meaning: types without a constant in
// FractionTrigger, such as 7 and 8, must keep their row too. The assertion below checks the number
// of rows, not their order.
const char* const typeNames[] = {
    "TRIG_TYPE_NULL",
    "TRIG_TYPE_TIME_NEXT",
    "TRIG_TYPE_VOL_NEXT",
    "TRIG_TYPE_NOF_NEXT",
    "TRIG_TYPE_AEQUI_OFF",
    "TRIG_TYPE_MAN_BOF",
    "TRIG_TYPE_MAN_TT_BOF",
    "TRIG_TYPE_MAN_PRE_EOF",
    "TRIG_TYPE_MAN_TT_PRE_EOF",
    "TRIG_TYPE_MAN_EOF",
    "TRIG_TYPE_MAN_TT_EOF",
    "TRIG_TYPE_GPIO_BOF",
    "TRIG_TYPE_GPIO_PRE_EOF",
    "TRIG_TYPE_GPIO_EOF",
    "TRIG_TYPE_PDET_BOP",
    "TRIG_TYPE_PDET_PRE_EOP",
    "TRIG_TYPE_PDET_EOP",
    "TRIG_TYPE_OVERFILL",
    "TRIG_TYPE_RECOVER_BEGIN",
    "TRIG_TYPE_RECOVER_END",
    "TRIG_TYPE_RECOVERY_OVERFILL",
    "TRIG_TYPE_RINSE",
    "TRIG_TYPE_RINSE_FINISH",
    "TRIG_TYPE_PREP_RINSE",
    "TRIG_TYPE_PREP_RINSE_FINISH",
    "TRIG_TYPE_PREP_CAL",
    "TRIG_TYPE_MOVE_TO_NEXT_FRACTION_POS_AFTER_RINSE",
    "TRIG_TYPE_MOVE_TO_HOME",
    "TRIG_TYPE_MOVE_TO_WASTE",
    "TRIG_TYPE_MOVE_TO_RINSE",
    "TRIG_TYPE_MOVE_TO_DELAY_SENSOR",
    "TRIG_TYPE_GO_TO_START_POS",
    "TRIG_TYPE_PREP_GO_TO_START_POS",
    "TRIG_TYPE_SWITCH_VALVE_TO_WASTE",
    "TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_RINSE",
    "TRIG_TYPE_SWITCH_VALVE_TO_NEEDLE_CALIBRATION",
    "TRIG_TYPE_START_RUN",
    "TRIG_TYPE_STOP_RUN",
    "TRIG_TYPE_POST_STOP_RUN",
    "TRIG_TYPE_BEGIN_ANALYSIS",
    "TRIG_TYPE_END_ANALYSIS",
    "TRIG_TYPE_POST_END_ANALYSIS",
    "TRIG_TYPE_UPDATE_TRIGGER_MODE_AFTER_DELAY",
    "TRIG_TYPE_UPDATE_TRIGGER_MODE_AT_ONCE",
    "TRIG_TYPE_CANCEL_FRACTION",
    "TRIG_TYPE_ON_ABORT_BEGIN",
    "TRIG_TYPE_ON_ABORT_DONE",
};
static_assert(sizeof typeNames / sizeof typeNames[0] == FractionTrigger::TRIG_TYPE_LAST + 1);

// The number of the next trigger. The fraction-collection processes of several blocks draw from it on
// their own threads, so it is atomic; after the largest int32 it goes on at 1.
std::atomic<int32_t>& globalTriggerCounter()
{
    // Made on the first call, so a trigger created during static initialisation also finds the
    // counter ready.
    static std::atomic<int32_t> counter{1};
    return counter;
}

// Unset quantities appear in the text as -1 instead of 2147483647.
double shown(double value)
{
    return value == FractionTrigger::NOT_SET ? -1.0 : value;
}
}  // namespace

int32_t FractionTrigger::drawNumber(bool resetCounter)
{
    std::atomic<int32_t>& counter = globalTriggerCounter();
    int32_t current = counter.load();
    // The exchange succeeds only if no other thread has moved the counter since it was read;
    // otherwise the reset is left out and a number is drawn as usual. With the counter at
    // 2000000000, a reset gives this trigger 1 and leaves 2 for the next.
    if (resetCounter && current > COUNTER_RESET_LIMIT && counter.compare_exchange_strong(current, 1))
        TRACE_FORCE_STREAM("new FractionTrigger(): resetGlobalTriggerCounter");
    current = counter.load();
    // A failed exchange loads the present counter value into current, so the loop needs no body
    // and tries again with a fresh successor. The number drawn is the value before the step.
    while (!counter.compare_exchange_weak(current,
                                          current == std::numeric_limits<int32_t>::max() ? 1 : current + 1))
    {
    }
    if (current > COUNTER_RANGE_LIMIT)
        PANIC(("new FractionTrigger(): globalTriggerCounter out of range " + std::to_string(current)).c_str());
    return current;
}

void FractionTrigger::presetCounter(int32_t next)
{
    globalTriggerCounter().store(next);
}

FractionTrigger::FractionTrigger(int32_t trigType, double dueTime, double dueVol, double duePow, int32_t delayMode,
                                 double delay, bool resetCounter)
    : trigNum(drawNumber(resetCounter)), dueTime(dueTime), dueVol(dueVol), duePow(duePow), delayMode(delayMode),
      delay(delay), trigType(trigType)
{
}

// The sync stays with the original because each holder sends its own on destruction, and a shared
// one would go out twice. The reactivated mark starts again as false.
FractionTrigger::FractionTrigger(const FractionTrigger& other)
    : trigNum(drawNumber(false)), dueTime(other.dueTime), dueVol(other.dueVol), duePow(other.duePow),
      delayMode(other.delayMode), delay(other.delay), trigType(other.trigType), sourceKind(other.sourceKind),
      sourceName(other.sourceName), signalId(other.signalId)
{
}

FractionTrigger::~FractionTrigger()
{
    // Deleting a trigger that was not executed therefore still sends its sync; to prevent that,
    // take the sync out first.
    sendCompletionSync();
}

double FractionTrigger::getDue() const
{
    if (dueTime != NOT_SET)
        return dueTime;
    // With no quantity set the result is NOT_SET itself, a due value so large that the trigger
    // counts as far in the future.
    return dueVol != NOT_SET ? dueVol : duePow;
}

std::string FractionTrigger::toString() const
{
    return TraceFormat("DT %6.3f, %-27s, %6d, %6.3f, %6.3f, %6.3f", shown(getDue()),
                       getTriggerTypeString(trigType).c_str(), trigNum, shown(dueTime), shown(dueVol), shown(duePow));
}

std::string FractionTrigger::getTriggerTypeString(int32_t trigType)
{
    // Type 0 has a row in the name table but is refused like an unknown type.
    if (trigType == TRIG_TYPE_NULL)
    {
        PANIC("getTriggerTypeString(): TRIG_TYPE_NULL");
        return {};
    }
    if (trigType < 0 || trigType > TRIG_TYPE_LAST)
    {
        PANIC(("getStringFromTriggerType(): unknown TriggerType " + std::to_string(trigType)).c_str());
        return {};
    }
    return typeNames[trigType];
}

bool FractionTrigger::storeCompletionSync(SyncSignal* sync)
{
    if (completionSync != nullptr)
        return false;
    completionSync = sync;
    return true;
}

SyncSignal* FractionTrigger::takeCompletionSync()
{
    SyncSignal* sync = completionSync;
    completionSync = nullptr;
    return sync;
}

void FractionTrigger::sendCompletionSync()
{
    // Taking the sync clears the field before the send, so a second call, or the destructor
    // afterwards, sends nothing.
    if (SyncSignal* sync = takeCompletionSync())
        sync->Send(0);
}

void FractionTrigger::storePendingTriggerMode(TriggerModeComplete* mode)
{
    // The trigger becomes the owner, and a mode stored earlier is deleted.
    pendingTriggerMode.reset(mode);
}

TriggerModeComplete* FractionTrigger::takePendingTriggerMode()
{
    // Ownership passes to the caller, who gets null when no mode is stored.
    return pendingTriggerMode.release();
}
