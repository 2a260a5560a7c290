#include "LocalGpioOutputPin.h"

#include "FPGADriver.h"

namespace
{
constexpr int32_t FIRST_OUTPUT = 8;
}

void LocalGpioOutputPin::setHardwareLevel(bool level)
{
    const uint32_t bit = 1u << (number() - FIRST_OUTPUT);
    // The simulated pulse timer changes the same register from its own thread.
    (void)FPGADriver::instance()->ModifyRegister32(OUTPUT_LEVELS, level ? 0 : bit, level ? bit : 0);
}
