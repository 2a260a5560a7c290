#include "MovingAverageStage.h"

MovingAverageStage::MovingAverageStage(uint32_t length, uint32_t channels, bool roundDown)
    : windowLength(length),
      channelCount(channels),
      window(static_cast<size_t>(length) * channels, 0.0),
      filled(length, false),
      sums(channels, 0.0),
      meanValues(channels, 0.0),
      stamps(length % 2 == 0 && roundDown && length > 0 ? length / 2 - 1 : length / 2)
{
}

MovingAverageStage::~MovingAverageStage() = default;

bool MovingAverageStage::push(const double* sample, std::vector<double>& leaving)
{
    const bool oldFilled = filled[writePosition];
    double* slot = window.data() + static_cast<size_t>(writePosition) * channelCount;
    leaving.resize(channelCount);
    for (uint32_t channel = 0; channel < channelCount; ++channel)
    {
        const double old = oldFilled ? slot[channel] : 0.0;
        const double value = sample != nullptr ? sample[channel] : 0.0;
        sums[channel] += value - old;
        meanValues[channel] = sums[channel] / windowLength;
        slot[channel] = value;
    }
    filled[writePosition] = sample != nullptr;
    writePosition = (writePosition + 1) % windowLength;
    if (oldFilled)
        leaving = meanValues;
    return oldFilled;
}

const MovingAverageStage::Stamp& MovingAverageStage::pushStamp(const Stamp& stamp)
{
    if (stamps.empty())
    {
        output = stamp;
        return output;
    }
    output = stamps[stampPosition];
    stamps[stampPosition] = stamp;
    stampPosition = (stampPosition + 1) % static_cast<uint32_t>(stamps.size());
    return output;
}
