#pragma once

#include <array>
#include <cstdint>
#include <set>

class CanSlaveSimulatorBase;

// The diagnostic converter of a simulated bus slave (group 6): command 0 selects channels by a
// big-endian 32-bit mask and is echoed; command 1 answers the readings of the selected channels in
// ascending order, big-endian 16-bit each. The slave has readings for channels 0 to 15; a selected channel
// from 16 to 31 reads 0.
//
// Part of one slave simulator; runs on that simulator's thread.
class SimulatedSlaveADC
{
public:
    static constexpr uint8_t GROUP = 6;
    static constexpr uint8_t READING_COUNT = 16;

    explicit SimulatedSlaveADC(const std::array<uint16_t, READING_COUNT>& readings);
    virtual ~SimulatedSlaveADC();

    void handleMessage(const CanSlaveSimulatorBase& slave, uint8_t command, const uint8_t* data, uint8_t length);

private:
    std::array<uint16_t, READING_COUNT> readings;
    std::set<uint8_t> selected;
};
