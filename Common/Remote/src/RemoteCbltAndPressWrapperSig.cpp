/*
 * Builds a command wrapper for one socket and reads or writes its three signed 32-bit values
 * through a single method, so both directions share one layout.
 */
#include "RemoteCbltAndPressWrapperSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteCbltAndPressWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteCbltAndPressWrapperSig")

RemoteCbltAndPressWrapperSig::RemoteCbltAndPressWrapperSig(uint16_t socketId, int32_t value1, int32_t value2,
                                                           int32_t value3)
    : RemoteWrapperSig(WRAPPER_COMMAND, socketId), value1(value1), value2(value2), value3(value3)
{
}

void RemoteCbltAndPressWrapperSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The base data goes first, and the order of the values is the wire layout.
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeI32(value1, mode, cursor, remaining);
    serializeI32(value2, mode, cursor, remaining);
    serializeI32(value3, mode, cursor, remaining);
}
