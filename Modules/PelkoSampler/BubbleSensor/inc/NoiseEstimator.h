#pragma once

#include "FennoMovingAverage.h"
#include "NoiseEstimatorParams.h"

#include <cstdint>
#include <vector>

// Estimates the noise of a head's raw values: the RMS over the last WL values, its moving average over
// AWL values, and every AWL samples (decimated) a second moving average over AWDL values and a
// three-stage IIR filter of the first average. The outputs stay 0 until the first decimation step.
// The RMS window keeps exact integer sums of its values and their squares, so that a sample costs the
// same at every window length.
class NoiseEstimator
{
public:
    // Takes the parameters normalised.
    explicit NoiseEstimator(const NoiseEstimatorParams& params);

    void addSample(uint32_t value);

    const NoiseEstimatorParams& getParams() const { return params; }
    double getRMS() const { return RMS; }
    double getRMSAvg() const { return RMSAvg; }
    double getRMSAvgDec() const { return RMSAvgDec; }
    double getRMSAvgDecIIR() const { return RMSAvgDecIIR; }

private:
    NoiseEstimatorParams params;
    // The last WL raw values, a ring starting at its oldest entry, with the sums of the values and of
    // their squares: at most MAX_LENGTH values of 32 bits, so the sums need 42 and 74 bits.
    std::vector<uint32_t> values;
    size_t oldest = 0;
    uint64_t sum = 0;
    unsigned __int128 sumOfSquares = 0;
    int decimationCounter = 0;
    FennoMovingAverage average;
    FennoMovingAverage decimatedAverage;
    double coefficient;
    double complement;
    double s1 = 0;
    double s2 = 0;
    double s3 = 0;
    double RMS = 0;
    double RMSAvg = 0;
    double RMSAvgDec = 0;
    double RMSAvgDecIIR = 0;
};
