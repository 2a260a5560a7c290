/*
 * Fills a signal with 32-bit integer points and reuses their objects: KeepItemsForRefill moves the
 * signal's items into a kept list, and AddInt32Point takes from that list before it allocates a
 * new point.
 */
#include "RawDataPointSignal.h"

#include "RawDataPointInt32.h"
#include "SignalType.h"

#include <typeinfo>

TYPED_OBJECT_DEFINE(RawDataPointSignal, RawDataDataSignal, SignalType::KIND_SIGNAL, "RawDataPointSignal",
                    &newTypedObject<RawDataPointSignal>)

RawDataPointSignal::RawDataPointSignal() = default;

RawDataPointSignal::~RawDataPointSignal() = default;

void RawDataPointSignal::AddInt32Point(uint16_t source, const RawDataTimeStamp& stamp, int32_t value)
{
    std::unique_ptr<RawDataItem> item;
    // Only a plain 32-bit point is refilled: a point of another kind or class is dropped.
    while (!kept.empty() && !item)
    {
        item = std::move(kept.back());
        kept.pop_back();
        const RawDataItem& held = *item;
        if (typeid(held) != typeid(RawDataPointInt32))
            item.reset();
    }
    if (!item)
        item = std::make_unique<RawDataPointInt32>(source, value);
    // A reused point still has the source, value, header format and stamp of its last use, so all
    // four are set anew; a record handler may have left another format in it.
    auto& point = static_cast<RawDataPointInt32&>(*item);
    point.SetSourceNumber(source);
    point.SetValue(value);
    point.SetHeaderFormat(RawDataPoint::HEADER_ITEM);
    point.CopyTimeStamp(stamp);
    AppendItem(std::move(item));
}

void RawDataPointSignal::KeepItemsForRefill()
{
    while (std::unique_ptr<RawDataItem> item = TakeFirstItem())
        kept.push_back(std::move(item));
}
