#pragma once

#include <cstdint>

// The initialisation state of the robot that the Z-axis device keeps and shows: 0 init needed,
// 1 initialising, 2 initialised. Set and read on the module's thread.
namespace RobotInitState
{
constexpr int32_t INIT_NEEDED = 0;
constexpr int32_t INITIALIZING = 1;
constexpr int32_t INITIALIZED = 2;

int32_t getInitState();
}  // namespace RobotInitState

// Stores 0, 1 or 2; any other value stores 0.
void setInitState(int32_t value);
// "INITIALIZING" for 1, "INITIALIZED" for 2, "INIT_NEEDED" for any other value.
const char* initStateName(int32_t state);
