#pragma once

#include <cstdint>

// The event controller's state machines "ParamDistribution" and "ParamAllDistribution" with their
// rules, which keep distributions of the parameter handler from overlapping: a request (trigger 48 or
// 47) while the same distribution runs leads to exactly one more once it ends (trigger 49). Entering
// a distributing state sends the handler its internal event 0 (HOME parameters) or 1 (all).
namespace ParameterDistributionRules
{
// Sends the two machines and their eight rules to the event controller, one registration each.
void registerWith(int32_t eventControllerPid);
}  // namespace ParameterDistributionRules
