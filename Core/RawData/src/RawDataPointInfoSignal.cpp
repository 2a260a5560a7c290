/*
 * Defines the typed object for the info signal, created through newTypedObject, with a defaulted
 * constructor.
 */
#include "RawDataPointInfoSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataPointInfoSignal, RawDataInfoSignal, SignalType::KIND_SIGNAL, "RawDataPointInfoSignal",
                    &newTypedObject<RawDataPointInfoSignal>)

RawDataPointInfoSignal::RawDataPointInfoSignal() = default;
