#pragma once

#include <span>

// The pod definitions the valve brings, registered as default objects of the volume "default" under
// the pod's part number.
struct InjectionValveBuiltInPod
{
    const char* nameKey;
    const char* json;
};

namespace InjectionValveBuiltInPods
{
constexpr const char* VOLUME = "default";

// The three pods: analytical, preparative, and the one with both paths and its own drive parameters.
std::span<const InjectionValveBuiltInPod> all();
}  // namespace InjectionValveBuiltInPods
