/*
 * Defines a device press event once as a set of fields, two unsigned values and a device name, and
 * carries it either as a plain signal or as a WRAPPER_EVENT wrapper for the same kind of socket.
 */
#include "RemoteDevicePressEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteDevicePressEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemoteDevicePressEventSig")
TYPED_OBJECT_DEFINE(RemoteDevicePressEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteDevicePressEventWrapperSig")

void RemoteDevicePressEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The name has no fixed length, so it comes after the two numbers; both signals use this order
    // on reading and writing.
    SerializeBase::serializeU32(value1, mode, cursor, remaining);
    SerializeBase::serializeU32(value2, mode, cursor, remaining);
    SerializeBase::serializeString(deviceName, mode, cursor, remaining);
}

RemoteDevicePressEventSig::RemoteDevicePressEventSig(uint16_t socketId, uint32_t value1, uint32_t value2,
                                                     const std::string& deviceName)
    : RemoteFieldsSig(RemoteDevicePressEventFields{value1, value2, deviceName}, socketId)
{
}

RemoteDevicePressEventWrapperSig::RemoteDevicePressEventWrapperSig(uint16_t socketId, uint32_t value1, uint32_t value2,
                                                                   const std::string& deviceName)
    : RemoteFieldsSig(RemoteDevicePressEventFields{value1, value2, deviceName}, WRAPPER_EVENT, socketId)
{
}
