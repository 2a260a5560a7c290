#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// One converter unit of the FPGA that an active diagnostic converter triggers: bit 0 of its control
// register starts a conversion, bit 1 says the results are ready. Its values are written by the
// interrupt handler and read by any process (the last values, each one whole).
class DiagADCUnit
{
public:
    DiagADCUnit(uint8_t count, uint32_t dataAddress, uint32_t controlAddress, uint8_t interruptSource);

    // Starts a conversion.
    void trigger() const;
    // When the results are ready: clears the two control bits, reads them and answers true.
    bool service();
    // "unexpected channel %d, max channels %d" for an index beyond the unit (0).
    uint16_t value(uint8_t index) const;
    uint8_t getInterruptSource() const { return interruptSource; }

private:
    uint8_t count;
    uint32_t dataAddress;
    uint32_t controlAddress;
    uint8_t interruptSource;
    std::unique_ptr<std::atomic<uint16_t>[]> values;
};
