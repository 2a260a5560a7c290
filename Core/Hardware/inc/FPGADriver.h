#pragma once

#include "BiosRegisterDriver.h"

#include <cstdint>

// The one path by which firmware code reaches the FPGA registers: typed 16- and 32-bit reads and
// writes with absolute bus addresses, and bitwise changes of a register. There is no FPGA bus on this
// host, so the register operations are left to the simulated FPGA (FPGASimulDriver), the driver that
// always exists here. One instance per program, reached through instance().
//
// Any process may call the register operations. A bit change of a register that several processes
// write (a motor's control register) is made with ModifyRegister32, which is indivisible: no writer
// can put back a stale copy of bits that another writer changed in between.
class FPGADriver : public BiosRegisterDriver
{
public:
    // Addresses below this are the 16-bit register area of FPGA 1, at and above it the 32-bit area.
    static constexpr uint32_t REGISTER32_AREA = 0x40020000;

    FPGADriver();
    ~FPGADriver() override;

    // Marks the FPGA as initialised; from then on instance() answers without complaint.
    int32_t DriverInit() override;

    // The program's FPGA driver; panics "FPGADriver: no instance" when none exists and "FPGADriver:
    // fpga init not done yet." before DriverInit (returning the stored pointer when the panic returns).
    static FPGADriver* instance();
    // Whether the program has an initialised FPGA driver (no panic either way).
    static bool exists();

    virtual uint16_t GetRegister16(uint32_t address) = 0;
    virtual uint32_t GetRegister32(uint32_t address) = 0;
    // 16-bit write.
    virtual int32_t SetRegister(uint32_t address, uint16_t value) = 0;
    virtual int32_t SetRegister32(uint32_t address, uint32_t value) = 0;
    // register = (register AND NOT clearMask) OR setMask, as one indivisible step.
    virtual int32_t ModifyRegister32(uint32_t address, uint32_t clearMask, uint32_t setMask) = 0;

    // register = register AND mask / register OR mask, each indivisible (32-bit).
    int32_t AndToRegister32(uint32_t address, uint32_t mask) { return ModifyRegister32(address, ~mask, 0); }
    int32_t OrToRegister32(uint32_t address, uint32_t mask) { return ModifyRegister32(address, 0, mask); }
    // The 16-bit register read sign-extended.
    int32_t GetRegister16Signed(uint32_t address) { return static_cast<int16_t>(GetRegister16(address)); }
};
