#pragma once

#include "PathCalculator_HousingClosed_FCOnly.h"
#include "PathCalculator_HousingClosed_SamplerAndFC.h"
#include "PathCalculator_HousingOpen.h"

#include <atomic>
#include <string>

// The robot's path computation: one calculator per housing situation, built on first use (by any
// thread) and kept until exit. The transport device says at start-up whether the housing is installed.
class ContourBasedPathComputation
{
public:
    static ContourBasedPathComputation& instance();

    // The calculator of that name; null for an unknown name.
    PathCalculator_Base* calculator(const std::string& name);

    std::atomic<bool> housingInstalled{false};
    PathCalculator_HousingClosed_FCOnly closedFCOnly;
    PathCalculator_HousingClosed_SamplerAndFC closedSamplerAndFC;
    PathCalculator_HousingOpen open;

private:
    ContourBasedPathComputation() = default;
};
