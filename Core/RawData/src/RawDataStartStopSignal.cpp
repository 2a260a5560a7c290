/*
 * Registers the start/stop signal as a RawDataTimedSignal, with newTypedObject as its creating
 * function.
 */
#include "RawDataStartStopSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataStartStopSignal, RawDataTimedSignal, SignalType::KIND_SIGNAL, "RawDataStartStopSignal",
                    &newTypedObject<RawDataStartStopSignal>)

RawDataStartStopSignal::RawDataStartStopSignal() = default;
