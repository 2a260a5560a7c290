#pragma once

#include "RawDataTimeStamp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class MovingAverageStage;

// Moving averages in a chain, each stage fed by the means that leave the one before it, with a new-output
// flag per stage. A tap after any stage gives a smoothed signal whose stamp is the input stamp at the
// centre of all the windows up to it. The stamp delays of even stages alternate between rounding down and
// up (set from the last stage to the first), so that the total delay stays near the true centre.
//
// Used by one thread only.
class MovingAverageCascade
{
public:
    using Stamp = std::optional<RawDataTimeStamp>;

    MovingAverageCascade(const std::vector<uint32_t>& lengths, uint32_t channels);
    virtual ~MovingAverageCascade();

    // A sample of channels values with its stamp (none: a stamp without time).
    void push(const std::vector<double>& sample, const Stamp& stamp);
    bool hasOutput(uint32_t stage) const;
    // Copies of the stage's means and of its output stamp.
    void getOutput(uint32_t stage, std::vector<double>& means, Stamp& stamp) const;

private:
    std::vector<std::unique_ptr<MovingAverageStage>> stages;
    std::vector<bool> newOutput;
    std::vector<double> passing;
    std::vector<double> next;
};
