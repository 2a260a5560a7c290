#include "RemotePressureWaitEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemotePressureWaitEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemotePressureWaitEventSig")
TYPED_OBJECT_DEFINE(RemotePressureWaitEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemotePressureWaitEventWrapperSig")

void RemotePressureWaitEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeBase::serializeU32(value1, mode, cursor, remaining);
    SerializeBase::serializeU32(value2, mode, cursor, remaining);
}

RemotePressureWaitEventSig::RemotePressureWaitEventSig(uint16_t socketId, uint32_t value1, uint32_t value2)
    : RemoteFieldsSig(RemotePressureWaitEventFields{value1, value2}, socketId)
{
}

RemotePressureWaitEventWrapperSig::RemotePressureWaitEventWrapperSig(uint16_t socketId, uint32_t value1,
                                                                     uint32_t value2)
    : RemoteFieldsSig(RemotePressureWaitEventFields{value1, value2}, WRAPPER_EVENT, socketId)
{
}
