#include "RawDataDataSignal.h"

#include "RawDataPoint.h"
#include "SignalType.h"

#include <cstddef>

TYPED_OBJECT_DEFINE(RawDataDataSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataDataSignal",
                    &newTypedObject<RawDataDataSignal>)

RawDataDataSignal::RawDataDataSignal() = default;

RawDataDataSignal::~RawDataDataSignal() = default;

std::unique_ptr<RawDataItem> RawDataDataSignal::TakeFirstItem()
{
    if (taken == items.size())
        return nullptr;
    std::unique_ptr<RawDataItem> first = std::move(items[taken++]);
    if (taken == items.size())
    {
        items.clear();
        taken = 0;
    }
    return first;
}

void RawDataDataSignal::SwapItems(ItemList& other)
{
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(taken));
    taken = 0;
    items.swap(other);
}

void RawDataDataSignal::AttachTimeStampToAll(const RawDataTimeStamp& stamp)
{
    for (size_t index = taken; index < items.size(); ++index)
        if (auto* point = dynamic_cast<RawDataPoint*>(items[index].get()))
            point->CopyTimeStamp(stamp);
}

void RawDataDataSignal::ReturnOrFree()
{
    if (returnPid != 0)
        Send(returnPid);
    else
        free();
}
