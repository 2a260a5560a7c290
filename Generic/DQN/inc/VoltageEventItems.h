#pragma once

#include <cstdint>

// The event-controller items of the supply outputs: the conditions of the outputs, of their need and of
// local control, the triggers that set and clear them, the not-ready condition "DQN vout", the answers of
// "ACT:DQN:V5?" and "ACT:DQN:V24?" and the five state machines of the outputs and their readiness.
namespace VoltageEventItems
{
constexpr int32_t TRIGGER_NO_CLIENT = 426;
constexpr int32_t TRIGGER_CLIENT = 427;
constexpr int32_t TRIGGER_5V_ON = 428;
constexpr int32_t TRIGGER_5V_OFF = 429;
constexpr int32_t TRIGGER_24V_ON = 430;
constexpr int32_t TRIGGER_24V_OFF = 431;
constexpr int32_t EVENT_CLIENT = 11127;

// Sends every item, each in its own registration, to the event controller.
void registerAll(int32_t controller);
}  // namespace VoltageEventItems
