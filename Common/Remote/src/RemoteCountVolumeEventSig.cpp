/*
 * Defines one set of event fields and the two signals that carry it, a plain one and a
 * WRAPPER_EVENT wrapper, so that both share one wire layout.
 */
#include "RemoteCountVolumeEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteCountVolumeEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemoteCountVolumeEventSig")
TYPED_OBJECT_DEFINE(RemoteCountVolumeEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteCountVolumeEventWrapperSig")

void RemoteCountVolumeEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // This order is the layout for both signals, so sender and receiver must change it together.
    SerializeBase::serializeI8(value1, mode, cursor, remaining);
    SerializeBase::serializeI32(value2, mode, cursor, remaining);
}

RemoteCountVolumeEventSig::RemoteCountVolumeEventSig(uint16_t socketId, int8_t value1, int32_t value2)
    : RemoteFieldsSig(RemoteCountVolumeEventFields{value1, value2}, socketId)
{
}

RemoteCountVolumeEventWrapperSig::RemoteCountVolumeEventWrapperSig(uint16_t socketId, int8_t value1, int32_t value2)
    : RemoteFieldsSig(RemoteCountVolumeEventFields{value1, value2}, WRAPPER_EVENT, socketId)
{
}
