/*
 * Gives every caller the same set of calculators and finds one by the name it was constructed
 * with.
 */
#include "ContourBasedPathComputation.h"

ContourBasedPathComputation& ContourBasedPathComputation::instance()
{
    // Concurrent first callers wait here until all three calculators have computed their limits.
    static ContourBasedPathComputation computation;
    return computation;
}

PathCalculator_Base* ContourBasedPathComputation::calculator(const std::string& name)
{
    for (PathCalculator_Base* each : {static_cast<PathCalculator_Base*>(&closedFCOnly),
                                      static_cast<PathCalculator_Base*>(&closedSamplerAndFC),
                                      static_cast<PathCalculator_Base*>(&open)})
        if (each->name() == name)
            return each;
    return nullptr;
}
