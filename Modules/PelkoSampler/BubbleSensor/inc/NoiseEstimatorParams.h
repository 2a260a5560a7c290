#pragma once

#include <string>

// The noise estimator of a bubble-sensor head: the RMS window WL (samples), the length AWL of the first
// moving average (also the decimation factor), the length AWDL of the second and the IIR coefficient IIRC.
struct NoiseEstimatorParams
{
    int WL = 10;
    int AWL = 200;
    int AWDL = 200;
    double IIRC = 0.05;

    // Lengths below 1 become 1, IIRC is clamped to [0.005, 0.5].
    NoiseEstimatorParams normalised() const;
    // "WL=10,AWL=200,AWDL=200,IIRC=0.05"
    std::string toString() const;

    bool operator==(const NoiseEstimatorParams& other) const = default;
};
