#pragma once

#include <atomic>
#include <cstdint>

struct VeltoMessage;

// Which bus messages the bus trace shows and converts: one flag per channel (16), per sending node and
// per destination node (0 to 30), and the segment flag that lets the middle segments of block
// transfers through. All open after OpenAll. A message passes when its channel is open and, on
// channel 0, when it is undirected or its node is open; on the other channels when its node is open and,
// for a directed message, its destination is open (a message without destination has none to close)
// and either segments are shown or it is no B_SEG_ALL or B_SEG_ONE.
//
// Threads: any; every flag is read and changed atomically.
class CanTraceFilter
{
public:
    CanTraceFilter();

    void OpenAll();
    // One entry, or every entry of a kind; numbers out of range change nothing.
    void SetChannel(uint32_t channel, bool open);
    void SetAllChannels(bool open);
    void SetNode(uint32_t node, bool open);
    void SetAllNodes(bool open);
    void SetDestination(uint32_t node, bool open);
    void SetAllDestinations(bool open);
    void SetSegments(bool shown);

    bool Passes(const VeltoMessage& message) const;

private:
    static void Set(std::atomic<uint32_t>& flags, uint32_t index, uint32_t count, bool open);

    std::atomic<uint32_t> channels;
    std::atomic<uint32_t> nodes;
    std::atomic<uint32_t> destinations;
    std::atomic<bool> segments;
};
