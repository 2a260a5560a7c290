/*
 * Defines a plain and a wrapper signal around one 8-bit and four 32-bit values. Both use the same
 * fields struct and so the same layout, unlike the wait volume signals without the id, whose
 * wrapper form has an extra byte.
 */
#include "RemoteWaitVolumeIDEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteWaitVolumeIDEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemoteWaitVolumeIDEventSig")
TYPED_OBJECT_DEFINE(RemoteWaitVolumeIDEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteWaitVolumeIDEventWrapperSig")

void RemoteWaitVolumeIDEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The values follow each other without padding: value2 starts at byte 1, and the five take 17
    // bytes in all.
    SerializeBase::serializeI8(value1, mode, cursor, remaining);
    SerializeBase::serializeI32(value2, mode, cursor, remaining);
    SerializeBase::serializeI32(value3, mode, cursor, remaining);
    SerializeBase::serializeI32(value4, mode, cursor, remaining);
    SerializeBase::serializeI32(value5, mode, cursor, remaining);
}

RemoteWaitVolumeIDEventSig::RemoteWaitVolumeIDEventSig(uint16_t socketId, int8_t value1, int32_t value2, int32_t value3,
                                                       int32_t value4, int32_t value5)
    : RemoteFieldsSig(RemoteWaitVolumeIDEventFields{value1, value2, value3, value4, value5}, socketId)
{
}

// Takes the same values in the same order as the plain signal, and adds the event kind.
RemoteWaitVolumeIDEventWrapperSig::RemoteWaitVolumeIDEventWrapperSig(uint16_t socketId, int8_t value1, int32_t value2,
                                                                     int32_t value3, int32_t value4, int32_t value5)
    : RemoteFieldsSig(RemoteWaitVolumeIDEventFields{value1, value2, value3, value4, value5}, WRAPPER_EVENT, socketId)
{
}
