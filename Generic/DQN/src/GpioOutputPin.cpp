/*
 * Drives one output pin from three sides: the commanded level, timed pulses and remote sockets
 * that override it. While a socket holds an override, commands are just remembered and pulses are
 * skipped; the last release writes the remembered level.
 */
#include "GpioOutputPin.h"

#include "SyncSignal.h"

// Pins below FIRST_CONTACT are taken to be high at the start, so a first setLevel(true) on one
// writes nothing.
GpioOutputPin::GpioOutputPin(int32_t pin) : pin(pin), outputLevel(pin < FIRST_CONTACT) {}

GpioOutputPin::~GpioOutputPin()
{
    // A pin that goes while pulsing sends nothing more: the pending completions go with it.
    for (SyncSignal* completion : completions)
        completion->free();
}

void GpioOutputPin::writeLevel(bool level)
{
    outputLevel = level;
    setHardwareLevel(level);
}

void GpioOutputPin::setLevel(bool level)
{
    commandedLevel = level;
    if (overrides.empty() && level != outputLevel)
        writeLevel(level);
}

void GpioOutputPin::pulse(bool level, uint32_t durationMs, SyncSignal* completion)
{
    if (!overrides.empty())
    {
        // No pulse will run, so the caller's wait is ended at once instead of hanging.
        if (completion != nullptr)
            completion->Send(0);
        return;
    }
    if (completion != nullptr)
        completions.push_back(completion);
    startHardwarePulse(level, durationMs);
    pulseLevel = level;
    pulsing = true;
}

void GpioOutputPin::pulseDone(uint32_t count)
{
    // A count of 0 ends all pending pulses; with three pending, a count of 2 ends the two oldest.
    for (uint32_t done = 0; !completions.empty() && (count == 0 || done < count); ++done)
    {
        completions.front()->Send(0);
        completions.pop_front();
    }
    pulsing = false;
}

void GpioOutputPin::remoteSet(uint16_t socket, bool level)
{
    (void)overrides.insert(socket);
    writeLevel(level);
}

void GpioOutputPin::remoteRelease(uint16_t socket)
{
    if (overrides.erase(socket) != 0 && overrides.empty())
        writeLevel(commandedLevel);
}

void GpioOutputPin::restoreAfterAnalysis()
{
    if (method)
        setLevel(analysisLevel);
}

void GpioOutputPin::restoreAfterRun()
{
    if (method)
        setLevel(runLevel);
}
