#pragma once

#include <cstdint>

// The check of the 24 V output on one batch of eight voltage and eight current samples (raw converter
// values). It counts consecutive samples below both low limits and consecutive samples above the
// class's current limit, across batches, and tells when the output has to go off.
//
// Used by the 24 V interrupt routine only; it allocates nothing.
class Supply24VCheck
{
public:
    static constexpr uint32_t SAMPLES = 8;
    static constexpr uint32_t LOW_VOLTAGE = 143;
    static constexpr uint32_t LOW_CURRENT = 186;
    // The samples of the first batch after a switch-off that are not checked for low voltage and current.
    static constexpr uint32_t SETTLING_SAMPLES = 5;
    static constexpr uint8_t LOW_COUNT = 3;
    static constexpr uint8_t OVER_COUNT = 8;

    enum Result : uint8_t
    {
        OK = 0,
        // The error numbers of the overcurrent report.
        OVER_LIMIT = 3,
        BELOW_LIMIT = 4,
    };

    // The current limit of a device class (0 to 2; above counts as 2).
    static uint32_t currentLimit(uint8_t deviceClass);

    // Checks the samples in order; the first that completes a count ends the check with its result and
    // resets that count.
    Result check(const uint32_t (&voltage)[SAMPLES], const uint32_t (&current)[SAMPLES], bool firstBatch,
                 uint32_t limit);

private:
    uint8_t lowCount = 0;
    uint8_t overCount = 0;
};
