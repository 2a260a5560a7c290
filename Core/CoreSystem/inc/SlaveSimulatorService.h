#pragma once

#include <string>

// The bus's simulated slaves, for the shell commands that start and stop a slave by its id text
// "type:serial". Slot: ServiceSlot<SlaveSimulatorService>; filled by the instrument bus. Any thread.
class SlaveSimulatorService
{
public:
    // Whether a simulator runs for the id text.
    virtual bool IsRunning(const std::string& idText) = 0;
    // Starts the simulator of the id text; it announces itself on the bus.
    virtual void Start(const std::string& idText) = 0;
    // Stops the simulator of the id text, if one runs.
    virtual void Stop(const std::string& idText) = 0;

protected:
    ~SlaveSimulatorService() = default;
};
