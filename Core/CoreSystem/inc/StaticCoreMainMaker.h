#pragma once

#include <string>

class CoreBase;

// The static core object of the program, made by the static core manager; the caller owns it. A
// manager without one panics and runs its phases without a core object.
// Slot: ServiceSlot<StaticCoreMainMaker>. Called on the static core manager's thread.
class StaticCoreMainMaker
{
public:
    virtual CoreBase* create(const std::string& coreName) = 0;

protected:
    ~StaticCoreMainMaker() = default;
};
