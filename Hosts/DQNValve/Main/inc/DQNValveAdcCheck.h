#pragma once

#include <atomic>
#include <cstdint>

// The check of the valve's converter that runs with each reading of its leak sensor: bit 0x20 of the
// valve register found set is cleared and counted, found clear resets the count; found set on more than
// ten checks in a row, the converter has failed (trigger 540 and error 39024 with the count) and the
// count starts again. Without the program's FPGA driver there is nothing to check. The reading itself is
// fixed.
//
// Runs on the thread that reads the leak sensor; shares only the count and the register with the host.
class DQNValveAdcCheck
{
public:
    static constexpr uint32_t ADC_BIT = 0x20;
    static constexpr uint16_t MAX_COUNT = 10;
    static constexpr double LEAK_VALUE = 0.026;

    // Checks the converter, then answers the leak sensor's reading.
    double readLeakValue();
    uint16_t getCount() const { return count; }

private:
    std::atomic<uint16_t> count{0};
};
