#pragma once

#include "PathCalculator_Base.h"

// The open housing: as with the sampler fitted, with the front limit 20 mm further. Threads as for every calculator.
class PathCalculator_HousingOpen : public PathCalculator_Base
{
public:
    PathCalculator_HousingOpen() : PathCalculator_Base("PathCalculator_HousingOpen", true, 20000.0) {}
};
