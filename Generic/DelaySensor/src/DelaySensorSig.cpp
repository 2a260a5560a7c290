/*
 * Defines the sample signal's type entry and its constructors; one made without an argument
 * carries the value 0.
 */
#include "DelaySensorSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(DelaySensorSig, RawDataTimeStampSignal, SignalType::KIND_SIGNAL, "DelaySensorSig",
                    &newTypedObject<DelaySensorSig>)

DelaySensorSig::DelaySensorSig() = default;

DelaySensorSig::DelaySensorSig(uint32_t sample) : value(sample) {}

DelaySensorSig::~DelaySensorSig() = default;
