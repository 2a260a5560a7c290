#pragma once

#include <cstdint>

// The settings of one peak-detector source of a fraction-collection device, numbered 1 to 4. Used on the
// thread of its device's process.
class PeakDetectorParamsComplete
{
public:
    explicit PeakDetectorParamsComplete(int32_t number) : number(number) {}

    int32_t getNumber() const { return number; }

private:
    int32_t number;
};
