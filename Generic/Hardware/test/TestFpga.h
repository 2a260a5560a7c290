#pragma once

#include "FPGASimulDriver.h"

#include <cstdint>

// The simulated FPGA of a test, initialised.
class TestFpga
{
public:
    TestFpga() { fpga.DriverInit(); }
    uint32_t Get(uint32_t base, int32_t offset) { return fpga.GetRegister32(base + offset); }
    void Set(uint32_t base, int32_t offset, uint32_t value) { fpga.SetRegister32(base + offset, value); }

    FPGASimulDriver fpga;
};
