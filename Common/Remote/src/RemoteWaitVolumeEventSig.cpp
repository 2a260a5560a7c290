/*
 * Defines a plain and a wrapper signal with the same three values but different byte layouts. This
 * is why each has its own SerializeData instead of one shared by both.
 */
#include "RemoteWaitVolumeEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteWaitVolumeEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemoteWaitVolumeEventSig")
TYPED_OBJECT_DEFINE(RemoteWaitVolumeEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteWaitVolumeEventWrapperSig")

RemoteWaitVolumeEventSig::RemoteWaitVolumeEventSig(uint16_t socketId, int8_t value1, int32_t value2, int32_t value3)
    : RemoteSig(socketId), RemoteWaitVolumeEventFields{value1, value2, value3}
{
}

void RemoteWaitVolumeEventSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // Puts the socket number before the values, which the wrapper form does not do.
    RemoteSig::SerializeData(mode, cursor, remaining);
    // The three values take 9 bytes, with value2 directly after the single byte.
    serializeI8(value1, mode, cursor, remaining);
    serializeI32(value2, mode, cursor, remaining);
    serializeI32(value3, mode, cursor, remaining);
}

RemoteWaitVolumeEventWrapperSig::RemoteWaitVolumeEventWrapperSig(uint16_t socketId, int8_t value1, int32_t value2,
                                                                 int32_t value3)
    : RemoteWrapperSig(WRAPPER_EVENT, socketId), RemoteWaitVolumeEventFields{value1, value2, value3}
{
}

void RemoteWaitVolumeEventWrapperSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeI8(value1, mode, cursor, remaining);
    // Takes one byte between value1 and value2, so value2 starts at byte 2 and the data is 10
    // bytes long. Without it the later values would be shifted.
    serializeI8(extraByte, mode, cursor, remaining);
    serializeI32(value2, mode, cursor, remaining);
    serializeI32(value3, mode, cursor, remaining);
}
