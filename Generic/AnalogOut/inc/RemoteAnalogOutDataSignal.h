#pragma once

#include <cstdint>

#include "SigBase.h"

// A local signal source's next value of a published channel: tickIncrement raw-data ticks after the
// last one, placed timeOffset ticks ahead of the channel time. Only the process that holds it touches it.
class RemoteAnalogOutDataSignal : public SigBase
{
    TYPED_OBJECT(RemoteAnalogOutDataSignal)

public:
    RemoteAnalogOutDataSignal(uint8_t channel, double value, uint32_t tickIncrement, uint32_t timeOffset);
    ~RemoteAnalogOutDataSignal() override;

    uint8_t channel;
    double value;
    uint32_t tickIncrement;
    uint32_t timeOffset;
};
