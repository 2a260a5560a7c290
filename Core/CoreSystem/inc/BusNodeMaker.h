#pragma once

#include <memory>

class BusNode;

// The bus node of a dynamic core, which the bus library provides; each dynamic core makes one in INIT
// phase 1 and owns it. Slot: ServiceSlot<BusNodeMaker>. Called on the thread of the core's manager.
class BusNodeMaker
{
public:
    virtual std::unique_ptr<BusNode> create() = 0;

protected:
    ~BusNodeMaker() = default;
};
