/*
 * An event wrapper made with socket number 0 and no values, so whoever makes it fills in rsid and
 * the eight fields afterwards.
 */
#include "RemoteFlowmetraFlowEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteFlowmetraFlowEventSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteFlowmetraFlowEventSig")

RemoteFlowmetraFlowEventSig::RemoteFlowmetraFlowEventSig() : RemoteWrapperSig(WRAPPER_EVENT, 0) {}

void RemoteFlowmetraFlowEventSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The base call goes to RemoteSig, not to RemoteWrapperSig, and together with the order below
    // it fixes the layout for both directions.
    RemoteSig::SerializeData(mode, cursor, remaining);
    serializeU32(value1, mode, cursor, remaining);
    serializeU32(value2, mode, cursor, remaining);
    serializeU32(value3, mode, cursor, remaining);
    serializeU32(value4, mode, cursor, remaining);
    serializeU32(value5, mode, cursor, remaining);
    serializeU32(value6, mode, cursor, remaining);
    serializeI16(value7, mode, cursor, remaining);
    serializeBool(value8, mode, cursor, remaining);
}
