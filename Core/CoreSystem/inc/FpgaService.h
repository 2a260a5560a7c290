#pragma once

// The static core's FPGA driver and its simulated FPGA (with the robot's and the sampler's), which the
// hardware services provide; the static core factory installs them before the first INIT phase and
// removes them when the factory goes. Slot: ServiceSlot<FpgaService>. Called on the thread of the static
// core's manager.
class FpgaService
{
public:
    virtual void install() = 0;
    virtual void remove() = 0;

protected:
    ~FpgaService() = default;
};
