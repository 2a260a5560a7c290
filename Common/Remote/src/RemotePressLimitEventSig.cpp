/*
 * Defines a plain and a wrapper signal that carry the same event and pressure pair. Both are built
 * on one fields struct, so a change to its layout reaches both.
 */
#include "RemotePressLimitEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemotePressLimitEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemotePressLimitEventSig")
TYPED_OBJECT_DEFINE(RemotePressLimitEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemotePressLimitEventWrapperSig")

void RemotePressLimitEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The order is the wire layout: two 32-bit values, 8 bytes in all.
    SerializeBase::serializeU32(event, mode, cursor, remaining);
    SerializeBase::serializeU32(pressure, mode, cursor, remaining);
}

RemotePressLimitEventSig::RemotePressLimitEventSig(uint16_t socketId, uint32_t event, uint32_t pressure)
    : RemoteFieldsSig(RemotePressLimitEventFields{event, pressure}, socketId)
{
}

// Differs from the plain signal by the WRAPPER_EVENT kind.
RemotePressLimitEventWrapperSig::RemotePressLimitEventWrapperSig(uint16_t socketId, uint32_t event, uint32_t pressure)
    : RemoteFieldsSig(RemotePressLimitEventFields{event, pressure}, WRAPPER_EVENT, socketId)
{
}
