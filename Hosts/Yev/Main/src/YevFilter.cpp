/*
 * Smooths a sample stream with cascaded moving averages and picks the stage that fits the peak
 * width. setPeakWidth() selects stage and decimation, feed() pushes samples, and output() or the
 * decimated rawOutput() reads the result.
 */
#include "YevFilter.h"

#include "Assertion.h"
#include "MovingAverageCascade.h"

namespace
{
const std::vector<uint32_t> stageLengths = {2, 3, 4, 5, 9, 11, 21, 23, 41, 43, 81, 83, 161, 163, 321, 323, 641, 643};
constexpr uint32_t channels = 2;
} // namespace

YevFilter::YevFilter() : cascade(std::make_unique<MovingAverageCascade>(stageLengths, channels)), input(channels, 0.0)
{
}

YevFilter::~YevFilter() = default;

void YevFilter::setPeakWidth(int8_t newWidth)
{
    if (newWidth < -1 || newWidth > 7)
    {
        PANIC("peakwidth not allowed");
        return;
    }
    width = newWidth;
    // Width -1 gives stage 1 and width 7 gives stage 17. The decimation is 1 up to width 1, then
    // doubles with each width to 64 at width 7.
    outputStage = static_cast<uint8_t>(2 * width + 3);
    decimation = width <= 0 ? 1 : static_cast<uint8_t>(1u << (width - 1));
}

void YevFilter::feed(double sample, const Stamp& stamp)
{
    input[0] = sample;
    input[1] = 0.0;
    cascade->push(input, stamp);
    // Compared with >= because a smaller width can leave the counter above the new decimation.
    if (++sampleCounter >= decimation)
        sampleCounter = 0;
}

bool YevFilter::output(double& value, Stamp& stamp) const
{
    if (!cascade->hasOutput(outputStage))
        return false;
    std::vector<double> means;
    cascade->getOutput(outputStage, means, stamp);
    value = means[0];
    return true;
}

bool YevFilter::rawOutput(double& value, Stamp& stamp) const
{
    return sampleCounter == 0 && output(value, stamp);
}
