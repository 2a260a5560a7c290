#include "VeltoReceiveRing.h"

VeltoReceiveRing::VeltoReceiveRing(uint32_t entries)
    // Zeroed entries from pages of its own that the system supplies on first use: a ring of a million
    // messages costs memory and time only for the part the bus has filled, each time a ring is made.
    : entries(entries),
      ring(static_cast<VeltoMessage*>(ZeroedPages::Allocate(entries * sizeof(VeltoMessage))),
           ZeroedPages::Deleter{entries * sizeof(VeltoMessage)}),
      readIndex(0), writeIndex(0)
{
}

VeltoReceiveRing::~VeltoReceiveRing() = default;

bool VeltoReceiveRing::Store(const VeltoMessage& message)
{
    const uint32_t write = writeIndex.load(std::memory_order_relaxed);
    const uint32_t next = write + 1 == entries ? 0 : write + 1;
    if (next == readIndex.load(std::memory_order_acquire))
        return false;
    ring.get()[write] = message;
    writeIndex.store(next, std::memory_order_release);
    return true;
}

bool VeltoReceiveRing::IsEmpty() const
{
    return readIndex.load(std::memory_order_relaxed) == writeIndex.load(std::memory_order_acquire);
}

const VeltoMessage& VeltoReceiveRing::Front() const
{
    return ring.get()[readIndex.load(std::memory_order_relaxed)];
}

void VeltoReceiveRing::Release()
{
    if (IsEmpty())
        return;
    const uint32_t read = readIndex.load(std::memory_order_relaxed);
    readIndex.store(read + 1 == entries ? 0 : read + 1, std::memory_order_release);
}

void VeltoReceiveRing::Clear()
{
    readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release);
}
