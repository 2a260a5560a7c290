#include "RawDataEndSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataEndSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataEndSignal",
                    &newTypedObject<RawDataEndSignal>)

RawDataEndSignal::RawDataEndSignal(bool scan, uint16_t source, int32_t value)
    : scan(scan), sourceNumber(source), value(value)
{
}
