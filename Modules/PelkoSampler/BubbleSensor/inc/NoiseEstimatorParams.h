#pragma once

#include <string>

// The noise estimator of a bubble-sensor head: the RMS window WL (samples), the length AWL of the first
// moving average (also the decimation factor), the length AWDL of the second and the IIR coefficient IIRC.
struct NoiseEstimatorParams
{
    // The longest of the three windows, in samples: a head keeps at most the samples of the sensor's
    // longest window (5000 ms of 5 ms samples), and no filter of it runs over more.
    static constexpr int MAX_LENGTH = 1000;

    int WL = 10;
    int AWL = 200;
    int AWDL = 200;
    double IIRC = 0.05;

    // Whether no length exceeds MAX_LENGTH.
    bool withinMaxLength() const;
    // Lengths are clamped to [1, MAX_LENGTH], IIRC to [0.005, 0.5].
    NoiseEstimatorParams normalised() const;
    // "WL=10,AWL=200,AWDL=200,IIRC=0.05"
    std::string toString() const;

    bool operator==(const NoiseEstimatorParams& other) const = default;
};
