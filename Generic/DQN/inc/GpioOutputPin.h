#pragma once

#include <cstdint>
#include <deque>

class SyncSignal;

// One output line of the connector: it keeps the level commanded for it, writes a change to its
// hardware and runs pulses, whose commands complete when the hardware reports the pulse finished. Pin
// numbers 8 to 15 are the outputs GPO0 to GPO7.
class GpioOutputPin
{
public:
    explicit GpioOutputPin(int32_t pin) : pin(pin) {}
    virtual ~GpioOutputPin();

    int32_t number() const { return pin; }
    // Stores the commanded level; a level that differs from the output level is written.
    void setLevel(bool level);
    // The pulse level while pulsing, else the output level.
    bool currentLevel() const { return pulsing ? pulseLevel : outputLevel; }
    // Starts a pulse of the level; completion (may be null) is sent when it has finished.
    void pulse(bool level, uint32_t durationMs, SyncSignal* completion);
    // count finished pulses, 0 for all: their completions are sent, oldest first.
    virtual void pulseDone(uint32_t count);

protected:
    virtual void setHardwareLevel(bool level) = 0;
    virtual void startHardwarePulse(bool level, uint32_t durationMs) = 0;

private:
    int32_t pin;
    bool commandedLevel = true;
    bool outputLevel = true;
    bool pulseLevel = true;
    bool pulsing = false;
    std::deque<SyncSignal*> completions;
};
