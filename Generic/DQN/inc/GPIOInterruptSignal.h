#pragma once

#include <cstdint>

#include "SigBase.h"

// A report of the connector's interrupt routine to the connector process: an edge of an input line
// (value 2 rising, 3 falling; pins 0 to 7) or the end of an output's pulse (value 0; pins 8 to 15).
class GPIOInterruptSignal : public SigBase
{
public:
    TYPED_OBJECT(GPIOInterruptSignal)

    static constexpr uint32_t PULSE_DONE = 0;
    static constexpr uint32_t RISING = 2;
    static constexpr uint32_t FALLING = 3;

    explicit GPIOInterruptSignal(uint32_t pin = 0, uint32_t value = 0) : pin(pin), value(value) {}

    uint32_t getPin() const { return pin; }
    uint32_t getValue() const { return value; }

private:
    uint32_t pin;
    uint32_t value;
};
