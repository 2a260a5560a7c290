#include "RawDataDataSignal.h"

#include "RawDataPoint.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataDataSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataDataSignal",
                    &newTypedObject<RawDataDataSignal>)

RawDataDataSignal::RawDataDataSignal() = default;

RawDataDataSignal::~RawDataDataSignal() = default;

std::unique_ptr<RawDataItem> RawDataDataSignal::TakeFirstItem()
{
    if (items.empty())
        return nullptr;
    std::unique_ptr<RawDataItem> first = std::move(items.front());
    items.pop_front();
    return first;
}

void RawDataDataSignal::AttachTimeStampToAll(const RawDataTimeStamp& stamp)
{
    for (std::unique_ptr<RawDataItem>& item : items)
        if (auto* point = dynamic_cast<RawDataPoint*>(item.get()))
            point->AttachTimeStamp(std::make_unique<RawDataTimeStamp>(stamp));
}

void RawDataDataSignal::ReturnOrFree()
{
    if (returnPid != 0)
        Send(returnPid);
    else
        free();
}
