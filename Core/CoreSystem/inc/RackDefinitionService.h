#pragma once

// The robot's default rack definitions, registered by the static main in INIT phase 2.
// Slot: ServiceSlot<RackDefinitionService>. Called by the static main, on the thread that builds and
// destroys it or on its own process's thread.
class RackDefinitionService
{
public:
    virtual void registerDefaultRacks() = 0;

protected:
    ~RackDefinitionService() = default;
};
