#pragma once

#include "BuiltInRack.h"

// The rack of the virtual positions (T -1): its grids serve Home, the two maintenance positions and the
// robot's park position.
class VirtualPosRack : public BuiltInRack
{
public:
    VirtualPosRack();
};
