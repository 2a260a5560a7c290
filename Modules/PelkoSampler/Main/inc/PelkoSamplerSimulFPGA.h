#pragma once

#include <cstdint>

class FPGADriver;

// The sampler's part of the simulated FPGA of the main module, made by the static core's simulated FPGA
// beside the robot's. One instance per program: a second one panics "VxSamplerSimulFPGA" and is not the
// instance. Its operation is called from one thread at a time; the counter it steps is the program's.
class PelkoSamplerSimulFPGA
{
public:
    PelkoSamplerSimulFPGA();
    ~PelkoSamplerSimulFPGA();
    PelkoSamplerSimulFPGA(const PelkoSamplerSimulFPGA&) = delete;
    PelkoSamplerSimulFPGA& operator=(const PelkoSamplerSimulFPGA&) = delete;

    // The instance; null when none exists.
    static PelkoSamplerSimulFPGA* instance();

    // The first call takes the program's FPGA driver. Every call steps the counter (0 at start) by 4
    // while that keeps it at 5 or below, else by -1, and answers its new value: 4, 3, 2, 1, 5, 4, ...
    int32_t operate();
    // The driver the first call took; null before it.
    FPGADriver* driver() const { return fpga; }

private:
    FPGADriver* fpga = nullptr;
};
