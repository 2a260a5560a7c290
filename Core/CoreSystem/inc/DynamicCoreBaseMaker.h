#pragma once

#include "DynamicCoreMaker.h"

// The core base kind of dynamic core object (core types 3 and 5). Slot: ServiceSlot<DynamicCoreBaseMaker>.
// Called on the thread of the dynamic core manager.
class DynamicCoreBaseMaker : public DynamicCoreMaker
{
protected:
    ~DynamicCoreBaseMaker() = default;
};
