#include "AcquisitionChannel.h"

#include "AcquisitionChannelClient.h"
#include "AcquisitionChannelSignal.h"
#include "OSUtilProcessInfo.h"

AcquisitionChannel::AcquisitionChannel(int32_t id) : id(id) {}

AcquisitionChannel::~AcquisitionChannel()
{
    // Signals under way belong to whoever holds them: they delete themselves when freed.
    for (AcquisitionChannelSignal* signal : pool)
    {
        signal->channel.store(nullptr);
        if (signal->isFree.load(std::memory_order_acquire))
            delete signal;
    }
}

void AcquisitionChannel::define(uint32_t channelCycle, int32_t channelOffset, int32_t channelDestination,
                                int32_t word, uint32_t intCapacity, uint32_t poolSize, bool viaTimer,
                                uint32_t pairCapacity)
{
    for (uint32_t i = 0; i < poolSize; ++i)
        pool.push_back(new AcquisitionChannelSignal(this, intCapacity, pairCapacity));
    cycle = channelCycle;
    offset = channelOffset;
    destination = channelDestination;
    headerWord = word;
    reportsViaTimer = viaTimer;
}

void AcquisitionChannel::step(int32_t timerPid)
{
    if (counter == static_cast<uint32_t>(offset))
    {
        for (AcquisitionChannelSignal* signal : pool)
        {
            if (!signal->isFree.load(std::memory_order_acquire))
                continue;
            signal->isFree.store(false, std::memory_order_relaxed);
            for (AcquisitionChannelClient* client : clients)
                client->fill(signal);
            signal->SetForwardPid(destination);
            signal->setHeaderWord(headerWord);
            const int32_t self = OSUtil::GetCurrentPid();
            signal->setSender(self);
            signal->setOwner(self, 0);
            if (isTrigger)
                signal->SetFlagWord(1);
            signal->Send(reportsViaTimer ? timerPid : destination);
            break;
        }
    }
    if (++counter >= cycle)
        counter = 0;
}

void AcquisitionChannel::collect(AcquisitionChannelSignal* signal)
{
    for (AcquisitionChannelClient* client : clients)
        client->consume(signal);
    signal->release();
}
