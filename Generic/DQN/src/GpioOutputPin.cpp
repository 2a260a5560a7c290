#include "GpioOutputPin.h"

#include "SyncSignal.h"

GpioOutputPin::~GpioOutputPin()
{
    // A pin that goes while pulsing sends nothing more: the pending completions go with it.
    for (SyncSignal* completion : completions)
        completion->free();
}

void GpioOutputPin::setLevel(bool level)
{
    commandedLevel = level;
    if (level == outputLevel)
        return;
    outputLevel = level;
    setHardwareLevel(level);
}

void GpioOutputPin::pulse(bool level, uint32_t durationMs, SyncSignal* completion)
{
    if (completion != nullptr)
        completions.push_back(completion);
    startHardwarePulse(level, durationMs);
    pulseLevel = level;
    pulsing = true;
}

void GpioOutputPin::pulseDone(uint32_t count)
{
    for (uint32_t done = 0; !completions.empty() && (count == 0 || done < count); ++done)
    {
        completions.front()->Send(0);
        completions.pop_front();
    }
    pulsing = false;
}
