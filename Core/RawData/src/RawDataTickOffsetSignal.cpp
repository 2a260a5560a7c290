/*
 * Signal with a 64-bit offset that RawDataTimerProcess uses as the starting run ticks.
 */
#include "RawDataTickOffsetSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataTickOffsetSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataTickOffsetSignal",
                    &newTypedObject<RawDataTickOffsetSignal>)

RawDataTickOffsetSignal::RawDataTickOffsetSignal(int64_t offset) : offset(offset) {}
