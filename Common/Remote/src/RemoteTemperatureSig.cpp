/*
 * Defines an event signal with a state and a temperature, both 32-bit signed.
 */
#include "RemoteTemperatureSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteTemperatureSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "RemoteTemperatureSig")

RemoteTemperatureSig::RemoteTemperatureSig() : RemoteWrapperSig(WRAPPER_EVENT, 0) {}

void RemoteTemperatureSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The wrapper base adds no bytes, so state is at the start of the data.
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeI32(state, mode, cursor, remaining);
    serializeI32(temperature, mode, cursor, remaining);
}
