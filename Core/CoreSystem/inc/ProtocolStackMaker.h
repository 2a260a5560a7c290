#pragma once

#include <memory>

class ProtocolStack;

// The command-protocol stack, which the protocol library provides; the static core makes it in INIT
// phase 1 and owns it. Slot: ServiceSlot<ProtocolStackMaker>. Called on the static core manager's thread.
class ProtocolStackMaker
{
public:
    virtual std::unique_ptr<ProtocolStack> create() = 0;

protected:
    ~ProtocolStackMaker() = default;
};
