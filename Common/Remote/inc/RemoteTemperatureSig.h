#pragma once

#include <cstdint>

#include "RemoteWrapperSig.h"

// The event of the service "RemoteTemp": the column thermostat's state and temperature. Only the process that holds the
// signal touches it.
class RemoteTemperatureSig : public RemoteWrapperSig
{
    TYPED_OBJECT(RemoteTemperatureSig)

public:
    RemoteTemperatureSig();

    // The fields below in their order; the wrapper part writes nothing.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    int32_t state = 0;
    int32_t temperature = -27400;
};
