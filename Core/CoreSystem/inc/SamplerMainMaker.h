#pragma once

#include "ProcessMaker.h"

// The main process of the sampler core. Slot: ServiceSlot<SamplerMainMaker>. Called on the thread of the
// core's manager.
class SamplerMainMaker : public ProcessMaker
{
protected:
    ~SamplerMainMaker() = default;
};
