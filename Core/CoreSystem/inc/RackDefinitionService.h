#pragma once

// The robot's default rack definitions, registered by the static main in INIT phase 2.
// Slot: ServiceSlot<RackDefinitionService>.
class RackDefinitionService
{
public:
    virtual void registerDefaultRacks() = 0;

protected:
    ~RackDefinitionService() = default;
};
