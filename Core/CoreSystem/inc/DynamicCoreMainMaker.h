#pragma once

#include "DynamicCoreMaker.h"

// The core main kind of dynamic core object (core types 4, 6, 7 and 8); without one the module master
// registers no dynamic core. Slot: ServiceSlot<DynamicCoreMainMaker>. Called on the thread of the
// dynamic core manager, and by the module master while it registers the cores.
class DynamicCoreMainMaker : public DynamicCoreMaker
{
protected:
    ~DynamicCoreMainMaker() = default;
};
