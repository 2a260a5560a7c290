/*
 * Signal that carries a fixed-point value and a factor, or is built empty by the default
 * constructor.
 */
#include "RawDataTimeOffsetSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataTimeOffsetSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataTimeOffsetSignal",
                    &newTypedObject<RawDataTimeOffsetSignal>)

RawDataTimeOffsetSignal::RawDataTimeOffsetSignal() = default;

RawDataTimeOffsetSignal::RawDataTimeOffsetSignal(const FixedPoint& value, double factor) : value(value), factor(factor)
{
}
