#pragma once

#include "ServiceSlot.h"

#include <cstdint>

class OpSeqActionLocked;

// Makes the locked actions over the robot's devices for the robot devices below the robot module, which
// installs the maker: ServiceSlot<RobotLockedActionMaker>. The mask chooses the devices to lock (bit 0
// the transport and the Z axis, bit 2 the bed control, bit 4 the sampler's valves); the caller owns the
// action. Called on the thread of the calling device's host.
class RobotLockedActionMaker
{
public:
    virtual OpSeqActionLocked* create(uint32_t mask, const char* name) = 0;

protected:
    ~RobotLockedActionMaker() = default;
};

// The installed maker's locked action; null when none is installed (no robot module in the program).
inline OpSeqActionLocked* MakeRobotLockedAction(uint32_t mask, const char* name)
{
    RobotLockedActionMaker* maker = ServiceSlot<RobotLockedActionMaker>::Get();
    return maker != nullptr ? maker->create(mask, name) : nullptr;
}
