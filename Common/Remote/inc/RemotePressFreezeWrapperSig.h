#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The command and event of the service "PressFreeze" (a command by its kind, also when made for an event),
// written and read by the peer modules. Only the process that holds the signal touches it.
class RemotePressFreezeWrapperSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemotePressFreezeWrapperSig)

public:
    explicit RemotePressFreezeWrapperSig(uint16_t socketId = 0, int32_t value1 = 0, int32_t value2 = 0);

    // The fields below in their order; the wrapper part writes nothing.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int32_t value1 = 0;
    int32_t value2 = 0;
};
