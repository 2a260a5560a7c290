#pragma once

#include "ProcessMaker.h"

// The main process of the fraction-collector core. Slot: ServiceSlot<FracColMainMaker>.
class FracColMainMaker : public ProcessMaker
{
protected:
    ~FracColMainMaker() = default;
};
