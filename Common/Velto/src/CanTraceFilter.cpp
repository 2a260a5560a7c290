#include "CanTraceFilter.h"

#include "VeltoMessage.h"

namespace
{
constexpr uint32_t CHANNEL_COUNT = 16;
constexpr uint32_t ALL_CHANNELS = (1u << CHANNEL_COUNT) - 1;
constexpr uint32_t ALL_NODES = (1u << VELTO_NODE_COUNT) - 1;

bool IsSet(const std::atomic<uint32_t>& flags, uint32_t index)
{
    return index < 32 && (flags.load(std::memory_order_relaxed) >> index & 1) != 0;
}
} // namespace

CanTraceFilter::CanTraceFilter() : channels(0), nodes(0), destinations(0), segments(false) {}

void CanTraceFilter::OpenAll()
{
    channels = ALL_CHANNELS;
    nodes = ALL_NODES;
    destinations = ALL_NODES;
    segments = true;
}

void CanTraceFilter::Set(std::atomic<uint32_t>& flags, uint32_t index, uint32_t count, bool open)
{
    if (index >= count)
        return;
    if (open)
        flags.fetch_or(1u << index);
    else
        flags.fetch_and(~(1u << index));
}

void CanTraceFilter::SetChannel(uint32_t channel, bool open)
{
    Set(channels, channel, CHANNEL_COUNT, open);
}

void CanTraceFilter::SetAllChannels(bool open)
{
    channels = open ? ALL_CHANNELS : 0;
}

void CanTraceFilter::SetNode(uint32_t node, bool open)
{
    Set(nodes, node, VELTO_NODE_COUNT, open);
}

void CanTraceFilter::SetAllNodes(bool open)
{
    nodes = open ? ALL_NODES : 0;
}

void CanTraceFilter::SetDestination(uint32_t node, bool open)
{
    Set(destinations, node, VELTO_NODE_COUNT, open);
}

void CanTraceFilter::SetAllDestinations(bool open)
{
    destinations = open ? ALL_NODES : 0;
}

void CanTraceFilter::SetSegments(bool shown)
{
    segments = shown;
}

bool CanTraceFilter::Passes(const VeltoMessage& message) const
{
    const uint32_t channel = VeltoMsgChannel(message);
    if (!IsSet(channels, channel))
        return false;
    const bool nodeOpen = IsSet(nodes, VeltoMsgNode(message));
    if (channel == VELTO_CH_NMT)
        return !VeltoMsgIsDirected(message) || nodeOpen;
    if (!nodeOpen)
        return false;
    if (!VeltoMsgIsDirected(message))
        return true;
    const uint32_t destination = VeltoMsgDestination(message);
    if (destination != VELTO_NO_DESTINATION && !IsSet(destinations, destination))
        return false;
    const uint32_t type = VeltoMsgType(message);
    return segments || (type != VELTO_B_SEG_ALL && type != VELTO_B_SEG_ONE);
}
