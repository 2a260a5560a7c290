/*
 * Defines a flow profile event as four unsigned 32-bit values and carries the same set of fields
 * in two signals, a plain one and a WRAPPER_EVENT wrapper, both of which take their layout from
 * serializeFields.
 */
#include "RemoteFlowProfileEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteFlowProfileEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemoteFlowProfileEventSig")
TYPED_OBJECT_DEFINE(RemoteFlowProfileEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteFlowProfileEventWrapperSig")

void RemoteFlowProfileEventFields::serializeFields(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // All four values have the same type, so a swap would still read without an error but put
    // numbers into the wrong fields.
    SerializeBase::serializeU32(value1, mode, cursor, remaining);
    SerializeBase::serializeU32(value2, mode, cursor, remaining);
    SerializeBase::serializeU32(value3, mode, cursor, remaining);
    SerializeBase::serializeU32(value4, mode, cursor, remaining);
}

RemoteFlowProfileEventSig::RemoteFlowProfileEventSig(uint16_t socketId, uint32_t value1, uint32_t value2,
                                                     uint32_t value3, uint32_t value4)
    : RemoteFieldsSig(RemoteFlowProfileEventFields{value1, value2, value3, value4}, socketId)
{
}

RemoteFlowProfileEventWrapperSig::RemoteFlowProfileEventWrapperSig(uint16_t socketId, uint32_t value1, uint32_t value2,
                                                                   uint32_t value3, uint32_t value4)
    : RemoteFieldsSig(RemoteFlowProfileEventFields{value1, value2, value3, value4}, WRAPPER_EVENT, socketId)
{
}
