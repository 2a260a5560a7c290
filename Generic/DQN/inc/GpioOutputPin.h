#pragma once

#include <cstdint>

// One output line of the connector: it keeps the level commanded for it and writes a change to its
// hardware. Pin numbers 8 to 15 are the outputs GPO0 to GPO7.
class GpioOutputPin
{
public:
    explicit GpioOutputPin(int32_t pin) : pin(pin) {}
    virtual ~GpioOutputPin() = default;

    int32_t number() const { return pin; }
    // Stores the commanded level; a level that differs from the output level is written.
    void setLevel(bool level);
    bool currentLevel() const { return outputLevel; }

protected:
    virtual void setHardwareLevel(bool level) = 0;

private:
    int32_t pin;
    bool commandedLevel = true;
    bool outputLevel = true;
};
