#pragma once

#include <cstdint>

class OpSeqActionLocked;

// A locked action with the name over the robot devices of the mask's bits: bit 0 (1) the transport and the
// Z-axis devices, bit 2 (4) the bed control, bit 4 (16) the sampler's valve device; other bits lock
// nothing. The caller owns the action and executes it like any other. The robot module installs it as
// the RobotLockedActionMaker of the devices below it.
OpSeqActionLocked* createRobotLockedAction(uint32_t mask, const char* name);
