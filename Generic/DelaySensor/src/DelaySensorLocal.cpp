/*
 * Sums converter readings while active and starts from zero at each start, so no partial sum is
 * carried over.
 */
#include "DelaySensorLocal.h"

#include "DiagADC.h"

DelaySensorLocal::DelaySensorLocal(uint8_t channel, uint32_t samplesPerValue)
    : DelaySensorImpl(samplesPerValue), channel(channel)
{
}

DelaySensorLocal::~DelaySensorLocal() = default;

void DelaySensorLocal::start()
{
    DelaySensorImpl::start();
    sum = 0;
    count = 0;
}

void DelaySensorLocal::sample()
{
    if (!isActive())
        return;
    // The reading is inverted: a raw 1600 is 100 after the division and adds 3995.
    sum += 4095u - DiagADC::GetChannel(channel) / 16u;
    if (++count < samplesPerValue)
        return;
    sendSample(sum);
    sum = 0;
    count = 0;
}
