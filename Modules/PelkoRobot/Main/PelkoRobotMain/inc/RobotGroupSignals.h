#pragma once

#include <cstdint>

// What the robot tells the event controllers of its group 6 (the blocks of the robot's clients).
// Callable from any process of a block that may send to the group.
void sendRobotTrigger(int32_t trigger);
// The robot's instrument event ('V') with its number and its one parameter, for the bed devices.
void sendRobotGroupEvent(int32_t event, int32_t parameter);
