#pragma once

#include "GpioOutputPin.h"

// An output line of the module's own FPGA: bit (pin - 8) of the output, pulse-level, pulse-finished and
// pulse-interrupt registers, and its 16-bit pulse duration register.
class LocalGpioOutputPin : public GpioOutputPin
{
public:
    static constexpr uint32_t PULSE_LEVELS = 0x40020070;
    static constexpr uint32_t OUTPUT_LEVELS = 0x40020074;
    static constexpr uint32_t PULSE_FINISHED = 0x40020078;
    static constexpr uint32_t PULSE_INTERRUPTS = 0x4002007C;
    // The duration register of pin p is at PULSE_DURATIONS + 4 p.
    static constexpr uint32_t PULSE_DURATIONS = 0x40020030;
    static constexpr uint32_t LONGEST_PULSE_MS = 0xFFFF;

    using GpioOutputPin::GpioOutputPin;

    void pulseDone(uint32_t count) override;

protected:
    void setHardwareLevel(bool level) override;
    void startHardwarePulse(bool level, uint32_t durationMs) override;

private:
    uint32_t bit() const;
};
