#pragma once

#include <cstdint>

class InitSignal;
class TotabSignal;

// The 5 V and 24 V supply outputs of the connector. This form registers the connector's command table
// and keeps the device class the process configures; it switches no output yet, so its own commands stay
// unacknowledged.
class VoltageOutput
{
public:
    virtual ~VoltageOutput() = default;

    virtual void init(InitSignal& signal);
    // False: the command is none of this object's.
    bool handleTotabSignal(TotabSignal& command);

    void setClass(uint8_t value) { deviceClass = value; }
    uint8_t getClass() const { return deviceClass; }

private:
    uint8_t deviceClass = 0;
};
