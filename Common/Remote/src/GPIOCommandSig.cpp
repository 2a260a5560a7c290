#include "GPIOCommandSig.h"

#include "RemoteMessageKind.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(GPIOCommandSig, RemoteWrapperSig, SignalType::KIND_SIGNAL, "GPIOCommandSig")

GPIOCommandSig::GPIOCommandSig() : RemoteWrapperSig(WRAPPER_COMMAND, 0) {}

void GPIOCommandSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    RemoteWrapperSig::SerializeData(mode, cursor, remaining);
    serializeI16(command, mode, cursor, remaining);
    if (command == 1)
    {
        if (mode == MODE_READ && !failed(cursor) && remaining == 0)
            argument1 = NO_ARGUMENT;
        else
            serializeU16(argument1, mode, cursor, remaining);
    }
    else if (command == 2)
    {
        serializeU16(argument1, mode, cursor, remaining);
        serializeU16(argument2, mode, cursor, remaining);
    }
}

void GPIOCommandSig::getArguments(uint16_t& first, uint16_t& second) const
{
    first = argument1;
    second = argument2;
}

void GPIOCommandSig::setArguments(uint16_t first, uint16_t second)
{
    argument1 = first;
    argument2 = second;
}
