/*
 * Carries out levels and pulses of an output pin in the FPGA registers, through masked changes
 * that leave the other pins' bits alone.
 */
#include "LocalGpioOutputPin.h"

#include "FPGADriver.h"

#include <algorithm>

namespace
{
constexpr int32_t FIRST_OUTPUT = 8;

// The simulated pulse timer and the interrupt routine change the same registers from their threads.
void setBit(uint32_t address, uint32_t bit, bool on)
{
    (void)FPGADriver::instance()->ModifyRegister32(address, on ? 0 : bit, on ? bit : 0);
}
}  // namespace

uint32_t LocalGpioOutputPin::bit() const
{
    // Pin 8 has bit 0 and pin 10 has 0x4; a number below FIRST_OUTPUT would make the shift
    // negative.
    return 1u << (number() - FIRST_OUTPUT);
}

void LocalGpioOutputPin::setHardwareLevel(bool level)
{
    setBit(OUTPUT_LEVELS, bit(), level);
}

void LocalGpioOutputPin::startHardwarePulse(bool level, uint32_t durationMs)
{
    // Level and duration are in place before the pulse interrupt is enabled. Durations above
    // LONGEST_PULSE_MS are cut to it.
    setBit(PULSE_LEVELS, bit(), level);
    (void)FPGADriver::instance()->SetRegister32(PULSE_DURATIONS + 4 * static_cast<uint32_t>(number()),
                                                std::min(durationMs, LONGEST_PULSE_MS));
    setBit(PULSE_INTERRUPTS, bit(), true);
}

void LocalGpioOutputPin::pulseDone(uint32_t count)
{
    setBit(PULSE_INTERRUPTS, bit(), false);
    GpioOutputPin::pulseDone(count);
}
