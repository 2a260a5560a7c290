#include "NoiseEstimator.h"

#include <cmath>

NoiseEstimator::NoiseEstimator(const NoiseEstimatorParams& wanted)
    : params(wanted.normalised()), values(static_cast<size_t>(params.WL), 0),
      average(static_cast<size_t>(params.AWL)), decimatedAverage(static_cast<size_t>(params.AWDL)),
      coefficient(params.IIRC), complement(1 - params.IIRC)
{
}

void NoiseEstimator::addSample(uint32_t value)
{
    const uint32_t dropped = values[oldest];
    values[oldest] = value;
    oldest = (oldest + 1) % values.size();
    sum = sum - dropped + value;
    sumOfSquares = sumOfSquares - static_cast<unsigned __int128>(dropped) * dropped +
                   static_cast<unsigned __int128>(value) * value;
    // With n values, n * (sum of (x - mean)^2) = n * (sum of x^2) - (sum of x)^2: exact and never negative.
    const auto count = static_cast<unsigned __int128>(values.size());
    const unsigned __int128 spread = count * sumOfSquares - static_cast<unsigned __int128>(sum) * sum;
    RMS = std::sqrt(static_cast<double>(spread)) / static_cast<double>(values.size());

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
