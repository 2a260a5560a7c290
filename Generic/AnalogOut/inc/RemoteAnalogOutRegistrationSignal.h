#pragma once

#include <cstdint>
#include <string>

#include "FixedPoint.h"
#include "SigBase.h"

// A local signal source publishes a numbered channel with the analog-output service: its name, unit,
// history length in raw-data ticks, and the limits and counts per unit that the channel list carries
// unchanged. Only the process that holds it touches it.
class RemoteAnalogOutRegistrationSignal : public SigBase
{
    TYPED_OBJECT(RemoteAnalogOutRegistrationSignal)

public:
    RemoteAnalogOutRegistrationSignal(uint8_t channel, const std::string& name, const std::string& unit,
                                      int32_t historyLength, const FixedPoint& lowerLimit,
                                      const FixedPoint& upperLimit, const FixedPoint& countsPerUnit);
    ~RemoteAnalogOutRegistrationSignal() override;

    uint8_t channel;
    std::string name;
    std::string unit;
    int32_t historyLength;
    FixedPoint lowerLimit;
    FixedPoint upperLimit;
    FixedPoint countsPerUnit;
};
