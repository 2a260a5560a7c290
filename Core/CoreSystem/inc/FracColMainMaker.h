#pragma once

#include "ProcessMaker.h"

// The main process of the fraction-collector core. Slot: ServiceSlot<FracColMainMaker>. Called on the
// thread of the core's manager.
class FracColMainMaker : public ProcessMaker
{
protected:
    ~FracColMainMaker() = default;
};
