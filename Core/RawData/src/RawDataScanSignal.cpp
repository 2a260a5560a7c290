/*
 * Defines the signal's type data with base, kind, name and factory.
 */
#include "RawDataScanSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataScanSignal, RawDataDataSignal, SignalType::KIND_SIGNAL, "RawDataScanSignal",
                    &newTypedObject<RawDataScanSignal>)

RawDataScanSignal::RawDataScanSignal() = default;
