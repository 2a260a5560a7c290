#pragma once

#include <cstdint>

// The event-controller items of the connector: the mode filter and not-ready condition, the device and
// class permanent errors, the rule-base entries of its triggers and its three state machines.
namespace DQNEventItems
{
constexpr int32_t TRIGGER_REQUIREMENT_MET = 424;
constexpr int32_t TRIGGER_REQUIREMENT_MISSED = 425;
constexpr int32_t TRIGGER_DEVICE_UNSUPPORTED = 442;
constexpr int32_t TRIGGER_CLASS_UNSUPPORTED = 443;
constexpr int32_t EVENT_STARTED = 43;
constexpr int32_t EVENT_ERRORS_CLEARED = 83;

// Sends every item, each in its own registration, to the event controller; the internal events go to
// the process named owner.
void registerAll(int32_t controller, const char* owner);
}  // namespace DQNEventItems
