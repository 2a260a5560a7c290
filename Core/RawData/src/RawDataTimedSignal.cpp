/*
 * Common base of the start/stop and timer tick signals, itself registered as a signal type.
 */
#include "RawDataTimedSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataTimedSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataTimedSignal",
                    &newTypedObject<RawDataTimedSignal>)

RawDataTimedSignal::RawDataTimedSignal() = default;

RawDataTimedSignal::~RawDataTimedSignal() = default;
