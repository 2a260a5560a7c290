#include "GpioOutputPin.h"

void GpioOutputPin::setLevel(bool level)
{
    commandedLevel = level;
    if (level == outputLevel)
        return;
    outputLevel = level;
    setHardwareLevel(level);
}
