/*
 * Builds a command wrapper for one socket with three unsigned 32-bit values, and uses the same
 * method to write them out and to read them back.
 */
#include "RemoteEquilTriggerWrapperSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteEquilTriggerWrapperSig, RemoteWrapperSig, SignalType::KIND_SIGNAL,
                    "RemoteEquilTriggerWrapperSig")

RemoteEquilTriggerWrapperSig::RemoteEquilTriggerWrapperSig(uint16_t socketId, uint32_t value1, uint32_t value2,
                                                           uint32_t value3)
    : RemoteWrapperSig(WRAPPER_COMMAND, socketId), value1(value1), value2(value2), value3(value3)
{
}

void RemoteEquilTriggerWrapperSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The base part must stay in front; moving a value here changes the layout for both
    // directions.
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeU32(value1, mode, cursor, remaining);
    serializeU32(value2, mode, cursor, remaining);
    serializeU32(value3, mode, cursor, remaining);
}
