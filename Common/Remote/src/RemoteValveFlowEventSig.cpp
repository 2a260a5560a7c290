/*
 * Defines a plain and a wrapper signal around six signed values. Both use
 * RemoteValveFlowEventFields, so the order and widths are kept in one place; the wrapper form adds
 * the WRAPPER_EVENT kind.
 */
#include "RemoteValveFlowEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteValveFlowEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemoteValveFlowEventSig")
TYPED_OBJECT_DEFINE(RemoteValveFlowEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteValveFlowEventWrapperSig")

void RemoteValveFlowEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // Four 16-bit values come before two 32-bit ones, 16 bytes in all, so value5 starts at byte 8
    // of the fields. Changing a width or the order moves the fields behind it.
    SerializeBase::serializeI16(value1, mode, cursor, remaining);
    SerializeBase::serializeI16(value2, mode, cursor, remaining);
    SerializeBase::serializeI16(value3, mode, cursor, remaining);
    SerializeBase::serializeI16(value4, mode, cursor, remaining);
    SerializeBase::serializeI32(value5, mode, cursor, remaining);
    SerializeBase::serializeI32(value6, mode, cursor, remaining);
}

// The arguments fill the struct by position, so their order must follow its members.
RemoteValveFlowEventSig::RemoteValveFlowEventSig(uint16_t socketId, int16_t value1, int16_t value2, int16_t value3,
                                                 int16_t value4, int32_t value5, int32_t value6)
    : RemoteFieldsSig(RemoteValveFlowEventFields{value1, value2, value3, value4, value5, value6}, socketId)
{
}

RemoteValveFlowEventWrapperSig::RemoteValveFlowEventWrapperSig(uint16_t socketId, int16_t value1, int16_t value2,
                                                               int16_t value3, int16_t value4, int32_t value5,
                                                               int32_t value6)
    : RemoteFieldsSig(RemoteValveFlowEventFields{value1, value2, value3,
                                                                            value4, value5, value6}, WRAPPER_EVENT, socketId)
{
}
