#pragma once

#include <cstdint>

// The bus main of the program as the static core drives it: it brings the shared bus processes up and
// names the router, through which the other processes reach the bus. Made and ended on the static core
// manager's thread.
class VeltoMain
{
public:
    virtual ~VeltoMain() = default;

    // Starts the bus processes; true once they run.
    virtual bool Init() = 0;
    // The pid of the bus router.
    virtual int32_t GetRouterPid() const = 0;
    // The process of the CAN-slave administration, to which the router reports the bus slaves.
    virtual void SetSlaveAdminPid(int32_t pid) = 0;
    // The process that switches bus power; from then on the router switches it on and off by itself.
    virtual void SetPowerPid(int32_t pid) = 0;
};
