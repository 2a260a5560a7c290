/*
 * A command wrapper made with socket number 0 and no values, so its maker has to set rsid and the
 * fields before sending it.
 */
#include "RemoteFlowmetraFlowCmdSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteFlowmetraFlowCmdSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "RemoteFlowmetraFlowCmdSig")

RemoteFlowmetraFlowCmdSig::RemoteFlowmetraFlowCmdSig() : RemoteWrapperSig(WRAPPER_COMMAND, 0) {}

void RemoteFlowmetraFlowCmdSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // Calls RemoteSig's serialiser directly and so passes over the one of RemoteWrapperSig; sender
    // and receiver must agree on this as on the order.
    RemoteSig::SerializeData(mode, cursor, remaining);
    serializeI8(value1, mode, cursor, remaining);
    serializeI8(value2, mode, cursor, remaining);
    serializeI16(value3, mode, cursor, remaining);
    serializeI16(value4, mode, cursor, remaining);
    serializeU32(value5, mode, cursor, remaining);
    serializeI32(value6, mode, cursor, remaining);
    serializeI16(value7, mode, cursor, remaining);
    serializeBool(value8, mode, cursor, remaining);
}
