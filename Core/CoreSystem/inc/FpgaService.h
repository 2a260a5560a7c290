#pragma once

class StaticCoreMain;

// The static core's FPGA driver and its simulated FPGA (with the robot's and the sampler's), which the
// program provides; the static core factory installs them into its static core before the first INIT
// phase and removes them when the factory goes. Slot: ServiceSlot<FpgaService>. Called on the thread of
// the static core's manager.
class FpgaService
{
public:
    // Hands the simulated FPGA to the core (StaticCoreMain::setSimulFPGA), which owns it from then on.
    virtual void install(StaticCoreMain& core) = 0;
    virtual void remove() = 0;

protected:
    ~FpgaService() = default;
};
