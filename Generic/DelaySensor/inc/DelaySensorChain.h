#pragma once

#include "RawDataTimeStamp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MovingAverageCascade;

// The arithmetic of the delay sensor: the log10 of each intensity sample against a reference, as an
// absorbance-like value v(L) = (reference - L) x 2^21 (rounded half up, never below 0), unfiltered and
// smoothed by two moving averages of 5 samples. The reference starts as log10(n x 4095), the brightest sum
// of n samples, and becomes the log10 of the first sample that carries a time stamp.
//
// Used by the delay sensor's thread only.
class DelaySensorChain
{
public:
    using Stamp = std::optional<RawDataTimeStamp>;

    struct Points
    {
        int32_t unfiltered = 0;
        // Set when the smoothing has a new output.
        bool hasFiltered = false;
        int32_t filtered = 0;
        Stamp filteredStamp;
    };

    explicit DelaySensorChain(uint32_t samplesPerValue);
    virtual ~DelaySensorChain();

    Points sample(uint32_t value, const Stamp& stamp);
    // The value of the last smoothed output; 0 before the first.
    int32_t filteredValue() const;

    static int32_t valueOf(double reference, double logarithm);

private:
    std::unique_ptr<MovingAverageCascade> filter;
    double reference;
    double filteredLog = 0.0;
    bool referenceTaken = false;
    bool filteredTaken = false;
    // Kept between samples, so that a sample allocates nothing.
    std::vector<double> input;
    std::vector<double> means;
};
