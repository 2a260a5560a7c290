#pragma once

#include "DiagADCInterface.h"

#include <map>

// Diagnostic converter channels that are FPGA registers, read on demand: each unit's channels lie
// accessSize bytes apart from its data address. Units are registered while the static main is built;
// afterwards any process reads the channels.
class DiagADCPassive : public DiagADCInterface
{
public:
    DiagADCPassive(uint8_t count, uint32_t dataAddress, uint8_t accessSize);

    bool isChannel(uint8_t channel) const override { return channel < channelCount; }
    // "DiagADC: unknown channel" for a channel beyond the units (0).
    uint16_t readChannel(uint8_t channel) const override;
    // Access size 2 or 4, else "unexpected accessSize"; the control address and source are not used.
    void registerUnit(uint8_t count, uint32_t dataAddress, uint8_t accessSize, uint32_t controlAddress,
                      uint8_t interruptSource) override;
    void trigger() override {}

private:
    struct Unit
    {
        uint32_t dataAddress;
        uint8_t accessSize;
    };
    std::map<uint8_t, Unit> units;
    uint8_t channelCount = 0;
};
