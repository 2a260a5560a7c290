#pragma once

#include "FennoMovingAverage.h"
#include "NoiseEstimatorParams.h"

#include <vector>

// Estimates the noise of a head's raw values: the RMS over the last WL values, its moving average over
// AWL values, and every AWL samples (decimated) a second moving average over AWDL values and a
// three-stage IIR filter of the first average. The outputs stay 0 until the first decimation step.
class NoiseEstimator
{
public:
    explicit NoiseEstimator(const NoiseEstimatorParams& params);

    void addSample(double value);

    const NoiseEstimatorParams& getParams() const { return params; }
    double getRMS() const { return RMS; }
    double getRMSAvg() const { return RMSAvg; }
    double getRMSAvgDec() const { return RMSAvgDec; }
    double getRMSAvgDecIIR() const { return RMSAvgDecIIR; }

private:
    NoiseEstimatorParams params;
    // The last WL raw values, a ring starting at its oldest entry.
    std::vector<double> values;
    size_t oldest = 0;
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
