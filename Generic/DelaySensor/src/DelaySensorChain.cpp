/*
 * Converts intensities to scaled log differences and smooths the logarithms, not the scaled
 * values. The reference is applied only when a value is read out, so one filter state serves
 * whatever reference is in effect.
 */
#include "DelaySensorChain.h"

#include "MovingAverageCascade.h"

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t STAGE_LENGTH = 5;
constexpr uint32_t LAST_STAGE = 1;
constexpr double SCALE = 2097152.0;  // 2^21
constexpr double FULL_SCALE = 4095.0;
}  // namespace

DelaySensorChain::DelaySensorChain(uint32_t samplesPerValue)
    : filter(std::make_unique<MovingAverageCascade>(std::vector<uint32_t>{STAGE_LENGTH, STAGE_LENGTH}, 1)),
      reference(std::log10(samplesPerValue * FULL_SCALE)), input(1, 0.0)
{
}

DelaySensorChain::~DelaySensorChain() = default;

// A reference of 2.0 and a logarithm of 1.0 give 2097152; a sample brighter than the reference
// would be negative and gives 0.
int32_t DelaySensorChain::valueOf(double referenceLog, double logarithm)
{
    const double value = std::floor((referenceLog - logarithm) * SCALE + 0.5);
    return value < 0 ? 0 : static_cast<int32_t>(value);
}

DelaySensorChain::Points DelaySensorChain::sample(uint32_t value, const Stamp& stamp)
{
    // The logarithm of 0 is minus infinity, which would spoil the averages, so a dark sample
    // counts as 0.0.
    const double logarithm = value == 0 ? 0.0 : std::log10(static_cast<double>(value));
    if (!referenceTaken && stamp.has_value())
        reference = logarithm;
    referenceTaken = stamp.has_value();
    Points points;
    points.unfiltered = valueOf(reference, logarithm);
    input[0] = logarithm;
    filter->push(input, stamp);
    if (filter->hasOutput(LAST_STAGE))
    {
        filter->getOutput(LAST_STAGE, means, points.filteredStamp);
        filteredLog = means[0];
        filteredTaken = true;
        points.hasFiltered = true;
        points.filtered = valueOf(reference, filteredLog);
    }
    return points;
}

// Computed anew from the kept logarithm, so a changed reference shows here even before the next
// smoothed output.
int32_t DelaySensorChain::filteredValue() const
{
    return filteredTaken ? valueOf(reference, filteredLog) : 0;
}
