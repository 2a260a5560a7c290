#include "RemotePressLimitEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemotePressLimitEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemotePressLimitEventSig")
TYPED_OBJECT_DEFINE(RemotePressLimitEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemotePressLimitEventWrapperSig")

void RemotePressLimitEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeBase::serializeU32(event, mode, cursor, remaining);
    SerializeBase::serializeU32(pressure, mode, cursor, remaining);
}

RemotePressLimitEventSig::RemotePressLimitEventSig(uint16_t socketId, uint32_t event, uint32_t pressure)
    : RemoteSig(socketId), RemotePressLimitEventFields{event, pressure}
{
}

void RemotePressLimitEventSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteSig::SerializeData(mode, cursor, remaining);
    serializeFields(mode, cursor, remaining);
}

RemotePressLimitEventWrapperSig::RemotePressLimitEventWrapperSig(uint16_t socketId, uint32_t event, uint32_t pressure)
    : RemoteWrapperSig(WRAPPER_EVENT, socketId), RemotePressLimitEventFields{event, pressure}
{
}

void RemotePressLimitEventWrapperSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeFields(mode, cursor, remaining);
}
