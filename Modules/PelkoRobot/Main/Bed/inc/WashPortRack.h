#pragma once

#include "BuiltInRack.h"

// The wash port's rack (T 0): its grids serve Waste, Needle-Wash and Draw.
class WashPortRack : public BuiltInRack
{
public:
    WashPortRack();
};
