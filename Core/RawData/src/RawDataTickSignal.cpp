/*
 * Signal with the number of ticks by which RawDataTimerProcess advances its clock.
 */
#include "RawDataTickSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataTickSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataTickSignal",
                    &newTypedObject<RawDataTickSignal>)

RawDataTickSignal::RawDataTickSignal(int32_t tick) : tick(tick) {}
