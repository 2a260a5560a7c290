/*
 * Samples periodically into a fixed pool of reusable signals. Each step advances a cycle counter;
 * at the channel's offset a free signal is marked taken, filled by the clients in list order and
 * sent to the destination, or to the timer with the destination as forward pid. collect later lets
 * the same clients read the signal and returns it to the pool. define must run before the first
 * step, since it creates the pool.
 */
#include "AcquisitionChannel.h"

#include "AcquisitionChannelClient.h"
#include "AcquisitionChannelSignal.h"
#include "OSUtilProcessInfo.h"
#include "Trace.h"

namespace
{
TraceScope channelScope("AcquisitionChannel");
}  // namespace

AcquisitionChannel::AcquisitionChannel(int32_t id) : id(id) {}

AcquisitionChannel::~AcquisitionChannel()
{
    // Signals under way belong to whoever holds them: they delete themselves when freed.
    for (AcquisitionChannelSignal* signal : pool)
        signal->orphan();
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
    // With cycle 4 and offset 1 the counter runs 0, 1, 2, 3, so the second step fires and then
    // every fourth. An offset at or above the cycle is not reached, except that offset 0 with
    // cycle 0 fires on each step.
    if (counter == static_cast<uint32_t>(offset))
        fire(timerPid);
    if (++counter >= cycle)
        counter = 0;
}

void AcquisitionChannel::fire(int32_t timerPid)
{
    AcquisitionChannelSignal* signal = freeSignal();
    if (signal == nullptr)
    {
        // A separate load and store loses no count only while a single thread steps the channel.
        lostSamples.store(lostSamples.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (lostInRun++ == 0)
            TRACE_STREAM(channelScope, 1,
                         "Acquisition channel " << id << " samples lost: every signal of its pool is on its way");
        return;
    }
    // A run of losses gives two trace lines, one at its first loss and this one with the total.
    if (lostInRun > 0)
    {
        TRACE_STREAM(channelScope, 1, "Acquisition channel " << id << ": " << lostInRun << " samples lost");
        lostInRun = 0;
    }
    signal->markTaken();
    for (AcquisitionChannelClient* client : clients)
        client->fill(signal);
    signal->SetForwardPid(destination);
    signal->setHeaderWord(headerWord);
    const int32_t self = OSUtil::GetCurrentPid();
    signal->setSender(self);
    signal->setOwner(self, 0);
    if (isTrigger)
        signal->SetFlagWord(1);
    sentSamples.store(sentSamples.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    signal->Send(reportsViaTimer ? timerPid : destination);
}

AcquisitionChannelSignal* AcquisitionChannel::freeSignal()
{
    // An empty pool skips the loop, so the modulo never divides by 0 and the sample counts as
    // lost.
    for (size_t looked = 0; looked < pool.size(); ++looked)
    {
        // nextFree may equal the pool size: with 4 signals, 4 wraps to index 0.
        const size_t index = (nextFree + looked) % pool.size();
        if (pool[index]->isFree())
        {
            nextFree = index + 1;
            return pool[index];
        }
    }
    return nullptr;
}

void AcquisitionChannel::collect(AcquisitionChannelSignal* signal)
{
    for (AcquisitionChannelClient* client : clients)
        client->consume(signal);
    // Freed last, because fire may refill a free signal while clients still read it.
    signal->free();
}
