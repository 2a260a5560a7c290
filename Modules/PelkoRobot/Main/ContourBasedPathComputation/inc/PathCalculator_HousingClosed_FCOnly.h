#pragma once

#include "PathCalculator_Base.h"

// The closed housing with the fraction collector only. Threads as for every calculator.
class PathCalculator_HousingClosed_FCOnly : public PathCalculator_Base
{
public:
    PathCalculator_HousingClosed_FCOnly() : PathCalculator_Base("PathCalculator_HousingClosed_FCOnly", false, 0.0) {}
};
