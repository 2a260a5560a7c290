#pragma once

#include <cstdint>

// The event-controller items of the interface box: its option condition, the not-ready conditions and
// filters of its missing partners and of a running DAC test, the overtemperature error, the DAC test's
// token actions refused during an analysis, the status triggers of its processes and the machine that
// tells the remote-interface process about overtemperature.
namespace YevEvents
{
constexpr int32_t CONDITION_DAC_TEST = 50;
constexpr int32_t CONDITION_NO_ANALOG_OUT_PARTNER = 291;
constexpr int32_t CONDITION_NO_LINE_SERVICE = 292;
constexpr int32_t CONDITION_OVERTEMPERATURE = 293;
constexpr int32_t EVENT_DAC_TEST = 127;

// Sends every item, in their order, to the event controller.
void registerAll(int32_t controller);
}  // namespace YevEvents
