#include "SlidingLineFit.h"

#include <cmath>

SlidingLineFit::SlidingLineFit(uint32_t window)
{
    setWindow(window);
}

SlidingLineFit::~SlidingLineFit() = default;

void SlidingLineFit::setWindow(uint32_t newWindow)
{
    window = newWindow;
    samples.assign(window, 0.0);
    reset();
}

void SlidingLineFit::reset()
{
    const double n = window;
    sx = n * (n - 1) / 2;
    sxx = (2 * n - 1) * (n - 1) * n / 6;
    d = n * sxx - sx * sx;
    sy = 0;
    sxy = 0;
    first = 0;
    count = 0;
    fitValid = false;
    rmsValid = false;
}

double SlidingLineFit::at(uint32_t position) const
{
    return samples[(first + position) % window];
}

void SlidingLineFit::add(double sample)
{
    fitValid = false;
    rmsValid = false;
    // A window of no sample keeps none.
    if (window == 0)
        return;
    if (count == window)
    {
        sy -= samples[first];
        first = (first + 1) % window;
        --count;
    }
    sxy = sxy - sy + static_cast<double>(window - 1) * sample;
    sy += sample;
    samples[(first + count) % window] = sample;
    ++count;
}

bool SlidingLineFit::fit(double& slopeOut, double& interceptOut)
{
    // Fewer than two samples give no line.
    if (!fitValid && window >= 2 && count == window)
    {
        const double n = window;
        intercept = (sxx * sy - sx * sxy) / d;
        slope = (n * sxy - sx * sy) / d;
        fitValid = true;
    }
    slopeOut = slope;
    interceptOut = intercept;
    return fitValid;
}

bool SlidingLineFit::rms(double& value)
{
    double lineSlope = 0;
    double lineIntercept = 0;
    if (!rmsValid && fit(lineSlope, lineIntercept))
    {
        double sum = 0;
        for (uint32_t position = 0; position < window; ++position)
        {
            const double residual = at(position) - (lineSlope * position + lineIntercept);
            sum += residual * residual;
        }
        rmsValue = std::sqrt(sum / window);
        rmsValid = true;
    }
    value = rmsValue;
    return rmsValid;
}
