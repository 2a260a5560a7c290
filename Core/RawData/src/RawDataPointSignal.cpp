#include "RawDataPointSignal.h"

#include "RawDataPointInt32.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataPointSignal, RawDataDataSignal, SignalType::KIND_SIGNAL, "RawDataPointSignal",
                    &newTypedObject<RawDataPointSignal>)

RawDataPointSignal::RawDataPointSignal() = default;

void RawDataPointSignal::AddInt32Point(uint16_t source, const RawDataTimeStamp& stamp, int32_t value)
{
    auto point = std::make_unique<RawDataPointInt32>(source, value);
    point->AttachTimeStamp(std::make_unique<RawDataTimeStamp>(stamp));
    AppendItem(std::move(point));
}
