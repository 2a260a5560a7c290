#pragma once

#include <string>

class AppProcess;

// The object definitions as the static main uses them: the factory process, the start-up step and the
// built-in plate definitions added to the module's object container. Slot:
// ServiceSlot<ObjectDefinitionService>. Called by the static main, on the thread that builds and
// destroys it or on its own process's thread.
class ObjectDefinitionService
{
public:
    // The object definition factory process, already started; the caller owns it.
    virtual AppProcess* createFactory() = 0;
    virtual void start() = 0;
    virtual void addPlateDefinition(const std::string& plate) = 0;

protected:
    ~ObjectDefinitionService() = default;
};
