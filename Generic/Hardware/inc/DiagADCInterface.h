#pragma once

#include <cstdint>

// What a diagnostic converter instance is: numbered 16-bit channels over units registered in order (a
// unit registered when there are n channels covers n to n + count - 1).
class DiagADCInterface
{
public:
    virtual ~DiagADCInterface() = default;
    virtual bool isChannel(uint8_t channel) const = 0;
    virtual uint16_t readChannel(uint8_t channel) const = 0;
    virtual void registerUnit(uint8_t count, uint32_t dataAddress, uint8_t accessSize, uint32_t controlAddress,
                              uint8_t interruptSource) = 0;
    // Requests new values.
    virtual void trigger() = 0;
};
