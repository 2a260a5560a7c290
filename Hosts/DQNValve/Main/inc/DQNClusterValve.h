#pragma once

#include <cstdint>
#include <vector>

class FPGADriver;

// The simulated valves A and B of the hosted cluster valve in its FPGA register: bit 0 is valve A
// (A1/A2), bit 1 valve B (B1/B2). It switches them one by one or to one of the four combined positions,
// with the event-controller trigger of each valve step, and answers the slave messages that the module
// side's rotary valve sends to the valve.
//
// Used on the thread of the valve's main process.
class DQNClusterValve
{
public:
    // The answer to a slave command: command, data; no answer when send is false.
    struct Answer
    {
        bool send = false;
        uint8_t command = 0;
        std::vector<uint8_t> data;
    };

    explicit DQNClusterValve(FPGADriver& fpga) : fpga(fpga) {}

    // The position 0 to 14 of an encoder value.
    static int32_t getValvePosition(int32_t value);
    // valve 0 is A, 1 is B; position 0 the first, 1 the second.
    void moveValveDirect(int32_t valve, int32_t position);
    // Positions 1 (A1 B1), 2 (A2 B1), 3 (A2 B2) and 4 (A1 B2), valve A first; other numbers do nothing.
    void moveValveToPos(int32_t position);
    // Runs a slave command with its data.
    Answer handleSlaveCommand(uint8_t command, const std::vector<uint8_t>& data);

    uint8_t getStoredByte() const { return storedByte; }
    uint16_t getStoredWord() const { return storedWord; }

private:
    FPGADriver& fpga;
    uint8_t storedByte = 0;
    uint16_t storedWord = 0;
};
