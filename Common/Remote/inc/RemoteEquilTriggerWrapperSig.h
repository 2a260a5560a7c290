#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The command and event of the service "EquilTrigger" (a command by its kind, also when made for an event),
// written and read by the peer modules. Only the process that holds the signal touches it.
class RemoteEquilTriggerWrapperSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteEquilTriggerWrapperSig)

public:
    explicit RemoteEquilTriggerWrapperSig(uint16_t socketId = 0, uint32_t value1 = 0, uint32_t value2 = 0,
                                          uint32_t value3 = 0);

    // The fields below in their order; the wrapper part writes nothing.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
};
