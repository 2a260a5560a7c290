#pragma once

#include <memory>

class VeltoMain;

// The bus main of the program, which the bus library provides; the static core makes it in INIT phase
// 1 and owns it. Slot: ServiceSlot<VeltoMainMaker>. Called on the static core manager's thread.
class VeltoMainMaker
{
public:
    virtual std::unique_ptr<VeltoMain> create() = 0;

protected:
    ~VeltoMainMaker() = default;
};
