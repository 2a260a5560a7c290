#pragma once

#include "ProcessMaker.h"

// The main process of the sampler core. Slot: ServiceSlot<SamplerMainMaker>.
class SamplerMainMaker : public ProcessMaker
{
protected:
    ~SamplerMainMaker() = default;
};
