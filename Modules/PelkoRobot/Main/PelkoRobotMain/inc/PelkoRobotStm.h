#pragma once

#include <cstdint>

// The robot's operating state in the block's event controller: its conditions 290 to 306, the rules that
// set and clear them on the robot's triggers, its state machines with their state events and the internal
// events they send to "PelkoRobot", the service tokens, the not-ready conditions and the event filters.
// Called once, in INIT phase 2, on the module's thread; each rule and machine goes to the controller in a
// registration signal of its own, in a fixed order.
void definePelkoRobotStm(int32_t eventControllerPid);
