#include "CanSlaveValveSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(CanSlaveValveCommandSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "CanSlaveValveCommandSig")
TYPED_OBJECT_DEFINE(CanSlaveValveEventSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "CanSlaveValveEventSig")

void CanSlaveValveFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeBase::serializeU16(code, mode, cursor, remaining);
    SerializeBase::serializeI32(parameter, mode, cursor, remaining);
}

CanSlaveValveCommandSig::CanSlaveValveCommandSig() : CanSlaveValveCommandSig(0, 0, 0) {}

CanSlaveValveCommandSig::CanSlaveValveCommandSig(uint16_t socketId, uint16_t code, int32_t parameter)
    : RemoteFieldsSig(CanSlaveValveFields(code, parameter), WRAPPER_COMMAND, socketId)
{
}

CanSlaveValveEventSig::CanSlaveValveEventSig() : CanSlaveValveEventSig(0, 0, 0) {}

CanSlaveValveEventSig::CanSlaveValveEventSig(uint16_t socketId, uint16_t code, int32_t parameter)
    : RemoteFieldsSig(CanSlaveValveFields(code, parameter), WRAPPER_EVENT, socketId)
{
}
