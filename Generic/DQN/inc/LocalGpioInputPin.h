#pragma once

#include "GpioInputPin.h"

// An input line of the module's own FPGA: its level is bit n of the input-level register, its falling
// and rising edges are bits n and n + 8 of the edge interrupt-enable and edge-flag registers.
class LocalGpioInputPin : public GpioInputPin
{
public:
    static constexpr uint32_t EDGE_INTERRUPTS = 0x40020044;
    static constexpr uint32_t EDGE_FLAGS = 0x40020048;
    static constexpr uint32_t INPUT_LEVELS = 0x4002004C;
    // The rising-edge bit of line n is bit n + RISING_SHIFT.
    static constexpr uint32_t RISING_SHIFT = 8;

    using GpioInputPin::GpioInputPin;

protected:
    void setEdgeReporting(bool on) override;
    void requestLevel() override;
};
