/*
 * Defines a plain and a wrapper signal around two 32-bit values. The layout comes from
 * RemotePressureEventFields, which the pressure wait signals use too, so changing it there changes
 * both pairs.
 */
#include "RemotePressureInfoEventSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemotePressureInfoEventSig, RemoteSig, SignalType::KIND_SIGNAL, "RemotePressureInfoEventSig")
TYPED_OBJECT_DEFINE(RemotePressureInfoEventWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemotePressureInfoEventWrapperSig")

RemotePressureInfoEventSig::RemotePressureInfoEventSig(uint16_t socketId, uint32_t value1, uint32_t value2)
    : RemoteFieldsSig(RemotePressureEventFields{value1, value2}, socketId)
{
}

// WRAPPER_EVENT marks this form as an event.
RemotePressureInfoEventWrapperSig::RemotePressureInfoEventWrapperSig(uint16_t socketId, uint32_t value1,
                                                                     uint32_t value2)
    : RemoteFieldsSig(RemotePressureEventFields{value1, value2}, WRAPPER_EVENT, socketId)
{
}
