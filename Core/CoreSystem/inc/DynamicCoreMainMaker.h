#pragma once

#include "DynamicCoreMaker.h"

// The core main kind of dynamic core object (core types 4, 6, 7 and 8); without one the module master
// registers no dynamic core. Slot: ServiceSlot<DynamicCoreMainMaker>.
class DynamicCoreMainMaker : public DynamicCoreMaker
{
protected:
    ~DynamicCoreMainMaker() = default;
};
