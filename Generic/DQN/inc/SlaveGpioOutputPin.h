#pragma once

#include "GpioOutputPin.h"

class SlaveRequestQueue;

// An output line or external contact of a CAN slave, which takes inverted levels (0 high, 1 low) and
// pulse durations of 32 bits.
class SlaveGpioOutputPin : public GpioOutputPin
{
public:
    SlaveGpioOutputPin(int32_t pin, const SlaveRequestQueue& link) : GpioOutputPin(pin), link(link) {}

protected:
    void setHardwareLevel(bool level) override;
    void startHardwarePulse(bool level, uint32_t durationMs) override;

private:
    const SlaveRequestQueue& link;
};
