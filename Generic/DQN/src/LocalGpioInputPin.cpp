#include "LocalGpioInputPin.h"

#include "FPGADriver.h"

void LocalGpioInputPin::setEdgeReporting(bool on)
{
    const uint32_t bits = (1u << number()) | (1u << (number() + RISING_SHIFT));
    // The interrupt routine changes the flag registers from its own thread: only indivisible changes.
    (void)FPGADriver::instance()->ModifyRegister32(EDGE_INTERRUPTS, on ? 0 : bits, on ? bits : 0);
}

void LocalGpioInputPin::requestLevel()
{
    const bool high = (FPGADriver::instance()->GetRegister32(INPUT_LEVELS) & (1u << number())) != 0;
    levelReport(high ? HIGH : LOW);
}
