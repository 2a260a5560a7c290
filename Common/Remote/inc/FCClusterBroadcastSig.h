#pragma once

#include <cstdint>

#include "RemoteBroadcastMessageSig.h"

// The broadcast of a cluster of fraction collectors (service "FC_Broadcast"): event 1 begins a fraction
// (value: the cluster's fraction counter, 0 to 65535), event 2 ends one (value: the begin-recovery flag,
// 0 or 1).
// Only the process that holds the signal touches it.
class FCClusterBroadcastSig : public RemoteBroadcastMessageSig
{
    TYPED_OBJECT(FCClusterBroadcastSig)

public:
    static constexpr uint8_t BROADCAST_ID = 1;

    FCClusterBroadcastSig(int16_t event, uint16_t value);

    // event, value; the broadcast id is not part of the payload.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    void setEvent(int16_t newEvent) { event = newEvent; }
    void setValue(uint16_t newValue) { value = newValue; }

    int16_t event;
    uint16_t value;
};
