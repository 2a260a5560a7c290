/*
 * Timed signal that brings the manager a copy of the timer's run record on each tick.
 */
#include "RawDataTimerTickSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataTimerTickSignal, RawDataTimedSignal, SignalType::KIND_SIGNAL, "RawDataTimerTickSignal",
                    &newTypedObject<RawDataTimerTickSignal>)

RawDataTimerTickSignal::RawDataTimerTickSignal() = default;
