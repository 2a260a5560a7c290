#pragma once

#include <cstdint>

// The event-controller items of the hosted cluster valve: the option condition, the start-up machine
// that trigger 535 ends, and the machines of valves A and B with the triggers that set their positions.
namespace DQNValveEvents
{
constexpr int32_t TRIGGER_STARTED = 535;
// The triggers of A1, A2, B1 and B2.
constexpr int32_t TRIGGER_POSITIONS[2][2] = {{536, 537}, {538, 539}};
// The converter has failed: the trigger and the error.
constexpr int32_t TRIGGER_ADC_FAILED = 540;
constexpr int32_t EVENT_ADC_FAILED = 39024;

// Sends every item, each in its own registration, to the event controller.
void registerAll(int32_t controller);
}  // namespace DQNValveEvents
