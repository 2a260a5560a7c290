#include "RemoteActFlowCmdWrapperSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteActFlowCmdWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "RemoteActFlowCmdWrapperSig")

RemoteActFlowCmdWrapperSig::RemoteActFlowCmdWrapperSig(uint16_t socketId, uint16_t command)
    : RemoteWrapperSig(WRAPPER_COMMAND, socketId), command(command)
{
}

void RemoteActFlowCmdWrapperSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeU16(command, mode, cursor, remaining);
}
