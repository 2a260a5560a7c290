#include "FCClusterBroadcastSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FCClusterBroadcastSig, RemoteBroadcastMessageSig, SignalType::KIND_SIGNAL, "FCClusterBroadcastSig")

FCClusterBroadcastSig::FCClusterBroadcastSig(int16_t event, uint16_t value)
    : RemoteBroadcastMessageSig(BROADCAST_ID), event(event), value(value)
{
}

void FCClusterBroadcastSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteBroadcastMessageSig::SerializeData(mode, cursor, remaining);
    serializeI16(event, mode, cursor, remaining);
    serializeU16(value, mode, cursor, remaining);
}
