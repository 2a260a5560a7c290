#pragma once

#include "MovingAverage.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

// One PWM capture unit of the FPGA: count channels of 8 captured {first, second} pulse-time pairs each
// (32 bytes apart from the data address), and a status and control register: bit i says channel i has
// no valid signal, bit 14 is set after each sampling, bit 15 is the pending interrupt. The sampling
// process writes the duty values and averages; any process reads them.
class DiagPWMUnit
{
public:
    DiagPWMUnit(uint8_t count, uint32_t dataAddress, uint32_t controlAddress, uint8_t interruptSource,
                uint16_t averageLength);

    // Samples every channel, then marks the sampling in the control register.
    void sample();
    // Clears a pending interrupt and answers true; false when none is pending.
    bool service() const;

    // The local index must be below count, else panic "DiagPWM: unknown channel" + index (0).
    uint16_t dutyRaw(uint8_t index) const;
    int32_t dutyAverage(uint8_t index) const;
    int32_t ratioAverage(uint8_t index) const;
    uint8_t getCount() const { return count; }
    uint8_t getInterruptSource() const { return interruptSource; }

private:
    bool checkIndex(uint8_t index) const;

    uint8_t count;
    uint32_t dataAddress;
    uint32_t controlAddress;
    uint8_t interruptSource;
    std::unique_ptr<std::atomic<uint16_t>[]> raw;
    std::deque<MovingAverage> duties;
    std::deque<MovingAverage> ratios;
};
