/*
 * Defines the signal's type data with base, kind, name and factory function.
 */
#include "RawDataScanInfoSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataScanInfoSignal, RawDataInfoSignal, SignalType::KIND_SIGNAL, "RawDataScanInfoSignal",
                    &newTypedObject<RawDataScanInfoSignal>)

RawDataScanInfoSignal::RawDataScanInfoSignal() = default;
