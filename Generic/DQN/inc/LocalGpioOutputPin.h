#pragma once

#include "GpioOutputPin.h"

// An output line of the module's own FPGA: bit (pin - 8) of the output level register.
class LocalGpioOutputPin : public GpioOutputPin
{
public:
    static constexpr uint32_t OUTPUT_LEVELS = 0x40020074;

    using GpioOutputPin::GpioOutputPin;

protected:
    void setHardwareLevel(bool level) override;
};
