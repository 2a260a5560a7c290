/*
 * Defines the signals that ask for counter changes, queries and thresholds, and registers them as
 * typed objects. Increments and decrements share ValueChange, which holds the counter, sync, node
 * and bus function code and can turn itself into a sync bus message. The reload variants derive
 * from the plain changes, so a receiver must test for them first.
 */
#include "CounterSignals.h"

#include "SignalType.h"
#include "SyncBusMessage.h"

#include <limits>

namespace
{
// Needs a default constructor in each registered class; those of the value changes still set the
// right function code.
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(ValueChange, SigBase, SignalType::KIND_SIGNAL, "ValueChange", &make<ValueChange>)
TYPED_OBJECT_DEFINE(IncCounter, ValueChange, SignalType::KIND_SIGNAL, "IncCounter", &make<IncCounter>)
TYPED_OBJECT_DEFINE(IncReloadValue, IncCounter, SignalType::KIND_SIGNAL, "IncReloadValue", &make<IncReloadValue>)
TYPED_OBJECT_DEFINE(DecCounter, ValueChange, SignalType::KIND_SIGNAL, "DecCounter", &make<DecCounter>)
TYPED_OBJECT_DEFINE(DecReloadValue, DecCounter, SignalType::KIND_SIGNAL, "DecReloadValue", &make<DecReloadValue>)
TYPED_OBJECT_DEFINE(GetCounterSignal, SigBase, SignalType::KIND_SIGNAL, "GetCounterSignal", &make<GetCounterSignal>)
TYPED_OBJECT_DEFINE(SetCounterSignal, SigBase, SignalType::KIND_SIGNAL, "SetCounterSignal", &make<SetCounterSignal>)
TYPED_OBJECT_DEFINE(SetCounterTimeoutSignal, SigBase, SignalType::KIND_SIGNAL, "SetCounterTimeoutSignal",
                    &make<SetCounterTimeoutSignal>)
TYPED_OBJECT_DEFINE(ThresholdNotificationSignal, SigBase, SignalType::KIND_SIGNAL, "ThresholdNotificationSignal",
                    &make<ThresholdNotificationSignal>)

ValueChange::ValueChange() = default;
ValueChange::ValueChange(int32_t counter, int32_t sync, uint16_t node, uint16_t function, int32_t counterKind)
    : counter(counter), sync(sync), node(node), function(function), counterKind(counterKind)
{
}
ValueChange::~ValueChange() = default;

// True for ids 1 to 49999 and for the phase counter; 0 and 50000 lie outside the range.
bool ValueChange::isBusWide() const
{
    return (counter >= 1 && counter <= 49999) || counter == PHASE_COUNTER;
}

// Only the bus word depends on the kind. A plain counter with sync 70 sends 70, an own-sync
// counter sends 0, and a phase counter sends PHASE_BUS_WORD whatever its sync field holds.
SyncBusMessage ValueChange::toBusMessage() const
{
    // The analysis-phase and own-sync counters raise their own syncs on every node.
    const int32_t word = counterKind == KIND_ANALYSIS_PHASE ? PHASE_BUS_WORD : counterKind == KIND_OWN_SYNC ? 0 : sync;
    return SyncBusMessage::counter(function, word, counter);
}

IncCounter::IncCounter() : ValueChange(0, 0, OWN_NODE, SyncBusMessage::INC, KIND_PLAIN) {}
IncCounter::IncCounter(int32_t counter, int32_t sync, int32_t counterKind, uint16_t node)
    : ValueChange(counter, sync, node, SyncBusMessage::INC, counterKind)
{
}
IncCounter::~IncCounter() = default;

IncReloadValue::IncReloadValue() : IncReloadValue(0, OWN_NODE) {}
IncReloadValue::IncReloadValue(int32_t counter, uint16_t node) : IncCounter(counter, 0, KIND_PLAIN, node)
{
    // The base constructor has already stored INC, so the code must be replaced here or the
    // message would change the value instead of the reload. The default constructor delegates to
    // this one and gets the same code.
    function = SyncBusMessage::INC_RELOAD;
}
IncReloadValue::~IncReloadValue() = default;

DecCounter::DecCounter() : ValueChange(0, 0, OWN_NODE, SyncBusMessage::DEC, KIND_PLAIN) {}
// Unlike an increment, a decrement carries a stamp, because it may be the one that reaches zero
// and sends the sync.
DecCounter::DecCounter(int32_t counter, int32_t sync, int32_t stamp, int32_t counterKind, uint16_t node)
    : ValueChange(counter, sync, node, SyncBusMessage::DEC, counterKind), stamp(stamp)
{
}
DecCounter::~DecCounter() = default;

DecReloadValue::DecReloadValue() : DecReloadValue(0, OWN_NODE) {}
DecReloadValue::DecReloadValue(int32_t counter, uint16_t node) : DecCounter(counter, 0, 0, KIND_PLAIN, node)
{
    // Replaces the DEC set by the base constructor, for the same reason as in IncReloadValue.
    function = SyncBusMessage::DEC_RELOAD;
}
DecReloadValue::~DecReloadValue() = default;

GetCounterSignal::GetCounterSignal() = default;
GetCounterSignal::GetCounterSignal(int32_t counter) : counter(counter) {}
GetCounterSignal::~GetCounterSignal() = default;

SetCounterSignal::SetCounterSignal() = default;
SetCounterSignal::SetCounterSignal(int32_t counter, bool onlyIfZero, int32_t value, int32_t kind)
    : counter(counter), onlyIfZero(onlyIfZero), value(value), kind(kind)
{
}
SetCounterSignal::~SetCounterSignal() = default;

SetCounterTimeoutSignal::SetCounterTimeoutSignal() = default;
SetCounterTimeoutSignal::SetCounterTimeoutSignal(int32_t counter, int32_t timeout) : counter(counter), timeout(timeout)
{
}
SetCounterTimeoutSignal::~SetCounterTimeoutSignal() = default;

ThresholdNotificationSignal::ThresholdNotificationSignal() = default;
// An upper threshold of 0 stands for no limit and becomes 2147483647; for the other kind 0 remains
// 0. The names inside the initialiser are the parameters, so the order in which the members are
// declared does not matter.
ThresholdNotificationSignal::ThresholdNotificationSignal(int32_t counter, uint16_t kind, int32_t threshold)
    : counter(counter), threshold(kind == UPPER && threshold == 0 ? std::numeric_limits<int32_t>::max() : threshold),
      kind(kind)
{
}
ThresholdNotificationSignal::~ThresholdNotificationSignal() = default;
