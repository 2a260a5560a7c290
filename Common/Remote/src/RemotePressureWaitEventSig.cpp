/*
 * Defines a plain and a wrapper signal around two 32-bit values. They differ from the pressure
 * info signals in their type, not in their layout, since both pairs hold
 * RemotePressureEventFields.
 */
#include "RemotePressureWaitEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemotePressureWaitEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemotePressureWaitEventSig")
TYPED_OBJECT_DEFINE(RemotePressureWaitEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemotePressureWaitEventWrapperSig")

RemotePressureWaitEventSig::RemotePressureWaitEventSig(uint16_t socketId, uint32_t value1, uint32_t value2)
    : RemoteFieldsSig(RemotePressureEventFields{value1, value2}, socketId)
{
}

// The kind is fixed here, so callers choose just the socket and the values.
RemotePressureWaitEventWrapperSig::RemotePressureWaitEventWrapperSig(uint16_t socketId, uint32_t value1,
                                                                     uint32_t value2)
    : RemoteFieldsSig(RemotePressureEventFields{value1, value2}, WRAPPER_EVENT, socketId)
{
}
