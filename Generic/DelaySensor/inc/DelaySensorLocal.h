#pragma once

#include "DelaySensorImpl.h"

// The delay sensor on a converter channel of the module itself: each sample adds 4095 - raw / 16 to a
// sum, and every n-th sends the sum.
class DelaySensorLocal : public DelaySensorImpl
{
public:
    DelaySensorLocal(uint8_t channel, uint32_t samplesPerValue);
    ~DelaySensorLocal() override;

    void start() override;
    void sample();

private:
    uint8_t channel;
    uint32_t sum = 0;
    uint32_t count = 0;
};
