#pragma once

#include <cstdint>
#include <memory>

// A piece of the static core's hardware layer that the static core main owns: the simulated FPGA or
// the interrupt controller. Deleting it ends it.
class StaticHardwarePart
{
public:
    virtual ~StaticHardwarePart() = default;
    // The first operation after construction (the piece's start); its result.
    virtual int32_t start() = 0;
};

// The hardware services' pieces of the static core: the default simulated FPGA and the interrupt
// controller, one of each per program.
// Slot: ServiceSlot<StaticHardwareMaker>. Called on the static core manager's thread.
class StaticHardwareMaker
{
public:
    virtual std::unique_ptr<StaticHardwarePart> createSimulatedFpga() = 0;
    virtual std::unique_ptr<StaticHardwarePart> createInterruptController() = 0;

protected:
    ~StaticHardwareMaker() = default;
};
