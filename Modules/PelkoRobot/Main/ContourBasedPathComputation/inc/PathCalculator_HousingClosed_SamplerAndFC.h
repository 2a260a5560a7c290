#pragma once

#include "PathCalculator_Base.h"

// The closed housing with the sampler fitted, whose part widens the arm's outline. Threads as for every calculator.
class PathCalculator_HousingClosed_SamplerAndFC : public PathCalculator_Base
{
public:
    PathCalculator_HousingClosed_SamplerAndFC() : PathCalculator_Base("PathCalculator_HousingClosed_SamplerAndFC", true, 0.0) {}
};
