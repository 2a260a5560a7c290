#pragma once

#include <cstdint>

class InitSignal;

// The sampler's rules in its block's event controller: the system's triggers 94, 4, 93 (without a
// reset) and 567 as the internal events 137, 138, 129 and 139 of "PelkoSamplerMain", the robot's
// not-ready condition 308 set by trigger 564 and cleared by 565 with its filter, and trigger 248 as
// 252. The block joins the event groups of mask 2 and may send to those of mask 6. Called in the rule
// registration phase (INIT phase 2) on the sampler main's thread.
namespace SamplerRules
{
constexpr int32_t EVENT_RESET = 129;
constexpr int32_t EVENT_STARTUP = 137;
constexpr int32_t EVENT_SAMPLER_STARTUP_DONE = 138;
constexpr int32_t EVENT_DISTRIBUTE_STARTUP_DONE = 139;
constexpr uint32_t CONDITION_ROBOT_NOT_READY = 308;

void registerWith(InitSignal& signal);
}  // namespace SamplerRules
