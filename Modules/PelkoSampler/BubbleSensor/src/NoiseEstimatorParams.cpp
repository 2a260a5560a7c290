#include "NoiseEstimatorParams.h"

#include "DefaultFloatText.h"

#include <algorithm>

NoiseEstimatorParams NoiseEstimatorParams::normalised() const
{
    NoiseEstimatorParams clamped = *this;
    clamped.WL = std::max(WL, 1);
    clamped.AWL = std::max(AWL, 1);
    clamped.AWDL = std::max(AWDL, 1);
    clamped.IIRC = std::clamp(IIRC, 0.005, 0.5);
    return clamped;
}

std::string NoiseEstimatorParams::toString() const
{
    return "WL=" + std::to_string(WL) + ",AWL=" + std::to_string(AWL) + ",AWDL=" + std::to_string(AWDL) +
           ",IIRC=" + DefaultFloatText(IIRC);
}
