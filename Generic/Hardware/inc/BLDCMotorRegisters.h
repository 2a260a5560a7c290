#pragma once

#include <cstdint>

class FPGADriver;

// The register block of one brushless-DC motor in the FPGA, written and read through the FPGA driver:
// the controller's filter and mode registers that the drive and the motors set, and single registers by
// their offset from the block's base. Used in the axis device's process.
class BLDCMotorRegisters
{
public:
    BLDCMotorRegisters(FPGADriver* fpga, uint32_t base);

    // a to the register at base + 48 and b to base + 52, each only when it is not 0.
    void setControllerFilterRegisters(uint32_t a, uint32_t b);
    // a to base + 64, b to base + 68 and c to base + 56, each as given (0 included).
    void setControllerModeRegisters(uint32_t a, uint32_t b, uint32_t c);
    // The speed controller's P and I gains and the speed filter (base + 64, 68 and 56), each only when it
    // is not 0.
    void setSpeedGains(uint32_t p, uint32_t i, uint32_t filter);

    void write(uint32_t offset, uint32_t value);
    uint32_t read(uint32_t offset) const;
    uint32_t getBase() const { return base; }

private:
    FPGADriver* fpga;
    uint32_t base;
};
