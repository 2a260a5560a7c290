#include "AcquisitionChannelSignal.h"

#include "AcquisitionChannel.h"
#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(AcquisitionChannelSignal, SigBase, SignalType::KIND_SIGNAL, "AcquisitionChannelSignal")

AcquisitionChannelSignal::AcquisitionChannelSignal(AcquisitionChannel* channel, uint32_t intCapacity)
    : channel(channel), intCapacity(intCapacity), ints(std::make_unique<int32_t[]>(intCapacity))
{
}

AcquisitionChannelSignal::~AcquisitionChannelSignal() = default;

void AcquisitionChannelSignal::push(int32_t value)
{
    if (intCount >= intCapacity)
    {
        PANIC("AcquisitionChannelSignal Index overflow");
        return;
    }
    ints[intCount++] = value;
}

int32_t AcquisitionChannelSignal::next()
{
    if (intReadIndex >= intCount)
    {
        PANIC("AcquisitionChannelSignal Index overflow");
        return 0;
    }
    return ints[intReadIndex++];
}

int32_t AcquisitionChannelSignal::getChannelId() const
{
    AcquisitionChannel* owner = channel.load();
    return owner == nullptr ? -1 : owner->getId();
}

void AcquisitionChannelSignal::release()
{
    intReadIndex = 0;
    intCount = 0;
    isFree.store(true, std::memory_order_release);
}

void AcquisitionChannelSignal::free()
{
    if (channel.load() == nullptr)
        delete this;
    else
        release();
}
