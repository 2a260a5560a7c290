#include "NoiseEstimator.h"

#include <cmath>

NoiseEstimator::NoiseEstimator(const NoiseEstimatorParams& wanted)
    : params(wanted.normalised()), values(static_cast<size_t>(params.WL), 0.0),
      average(static_cast<size_t>(params.AWL)), decimatedAverage(static_cast<size_t>(params.AWDL)),
      coefficient(params.IIRC), complement(1 - params.IIRC)
{
}

void NoiseEstimator::addSample(double value)
{
    values[oldest] = value;
    oldest = (oldest + 1) % values.size();
    double sum = 0;
    for (const double entry : values)
        sum += entry;
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (const double entry : values)
        squares += (entry - mean) * (entry - mean);
    RMS = std::sqrt(squares / static_cast<double>(values.size()));

    average.add(RMS);
    RMSAvg = average.average();
    if (++decimationCounter < params.AWL)
        return;
    decimationCounter = 0;
    decimatedAverage.add(RMSAvg);
    RMSAvgDec = decimatedAverage.average();
    // The IIR follows the first average at each decimation step; it starts settled on its first input.
    if (s1 == 0 && s2 == 0 && s3 == 0)
    {
        s1 = s2 = s3 = RMSAvg;
    }
    else
    {
        s1 = coefficient * RMSAvg + complement * s1;
        s2 = coefficient * s1 + complement * s2;
        s3 = coefficient * s2 + complement * s3;
    }
    RMSAvgDecIIR = s3;
}
