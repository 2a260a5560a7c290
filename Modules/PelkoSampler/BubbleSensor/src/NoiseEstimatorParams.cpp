/*
 * Checks and limits the noise estimator's settings; normalised() keeps lengths at 1 or more, so
 * that no window is empty.
 */
#include "NoiseEstimatorParams.h"

#include "DefaultFloatText.h"

#include <algorithm>

bool NoiseEstimatorParams::withinMaxLength() const
{
    // Tests the upper limit alone: zero or negative lengths pass here and are raised only by
    // normalised().
    return std::max({WL, AWL, AWDL}) <= MAX_LENGTH;
}

NoiseEstimatorParams NoiseEstimatorParams::normalised() const
{
    NoiseEstimatorParams clamped = *this;
    clamped.WL = std::clamp(WL, 1, MAX_LENGTH);
    clamped.AWL = std::clamp(AWL, 1, MAX_LENGTH);
    clamped.AWDL = std::clamp(AWDL, 1, MAX_LENGTH);
    clamped.IIRC = std::clamp(IIRC, 0.005, 0.5);
    return clamped;
}

std::string NoiseEstimatorParams::toString() const
{
    return "WL=" + std::to_string(WL) + ",AWL=" + std::to_string(AWL) + ",AWDL=" + std::to_string(AWDL) +
           ",IIRC=" + DefaultFloatText(IIRC);
}
