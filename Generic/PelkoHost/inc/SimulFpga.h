#pragma once

#include "FPGASimulDriver.h"
#include "PelkoSamplerSimulFPGA.h"
#include "PelkoSimulFPGA.h"
#include "StaticHardwareMaker.h"

#include <cstdint>

// The simulated FPGA of this module's static core: the board-level register simulation with the
// module's motion hardware (the robot's axes and the sampler's steppers, PelkoSimulFPGA) on the same
// register file, and the sampler's part beside it (PelkoSamplerSimulFPGA). Each step of "FPGASimulTimer" runs the board-level step, then the motion hardware's
// tick. The static core owns it from its pre-init on (installed through the FPGA service); its start is
// the driver's initialisation. Made and destroyed on the static core manager's thread; the steps run on
// the timer's.
class SimulFpga final : public FPGASimulDriver, public StaticHardwarePart
{
public:
    SimulFpga() = default;
    // Ends the steps before the motion hardware goes.
    ~SimulFpga() override;

    int32_t start() override { return DriverInit(); }
    void SimulationStep() override;

    PelkoSimulFPGA& robotSimulation() { return robot; }

private:
    PelkoSimulFPGA robot;
    PelkoSamplerSimulFPGA sampler;
};
