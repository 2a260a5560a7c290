#pragma once

#include "RawDataTimeStamp.h"

#include <cstdint>
#include <optional>
#include <vector>

// One moving average of a cascade over samples of a fixed number of channels. Its window is a ring of N
// slots, each holding a sample or nothing (a slot that no sample has reached yet counts as nothing), so
// that its mean is the running sum over N whether the window is full or not. Each push does constant work
// whatever N is. Beside the samples it delays the raw-data time stamps by half its length, so that its
// output carries the stamp of the sample at the centre of its window.
//
// Used by one thread only.
class MovingAverageStage
{
public:
    using Stamp = std::optional<RawDataTimeStamp>;

    // The stamp delay is N / 2 rounded down; for an even N one less when roundDown is set.
    MovingAverageStage(uint32_t length, uint32_t channels, bool roundDown);
    virtual ~MovingAverageStage();

    uint32_t length() const { return windowLength; }
    uint32_t stampDelay() const { return static_cast<uint32_t>(stamps.size()); }

    // Takes a sample (nullptr: an empty slot). Answers whether a sample left the window; then leaving
    // holds the stage's means, which the next stage takes.
    bool push(const double* sample, std::vector<double>& leaving);
    // Takes a stamp into the delay line and answers the one that leaves it, which becomes the output
    // stamp.
    const Stamp& pushStamp(const Stamp& stamp);

    const std::vector<double>& means() const { return meanValues; }
    const Stamp& outputStamp() const { return output; }

private:
    uint32_t windowLength;
    uint32_t channelCount;
    std::vector<double> window;
    std::vector<bool> filled;
    uint32_t writePosition = 0;
    std::vector<double> sums;
    std::vector<double> meanValues;
    std::vector<Stamp> stamps;
    uint32_t stampPosition = 0;
    Stamp output;
};
