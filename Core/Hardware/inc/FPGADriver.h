#pragma once

#include "BiosRegisterDriver.h"

#include <cstdint>

class ParsedCommand;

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

    // The identity of the loaded FPGA image.
    struct FpgaInfo
    {
        const char* date;
        const char* file;
        const char* revision;
    };

    // Tokens of the nine debug commands, in the order of the command table.
    static constexpr int32_t TOKEN_DUMP = 10100;
    static constexpr int32_t TOKEN_FPGA2_DUMP = 10101;
    static constexpr int32_t TOKEN_READ = 10102;
    static constexpr int32_t TOKEN_WRITE = 10103;
    static constexpr int32_t TOKEN_DATE = 10104;
    static constexpr int32_t TOKEN_REVISION = 10105;
    static constexpr int32_t TOKEN_FILE = 10106;
    static constexpr int32_t TOKEN_FPGA2_WRITE = 10107;
    static constexpr int32_t TOKEN_FPGA2_READ = 10108;

    // info (not owned) names the loaded image; it outlives the driver.
    explicit FPGADriver(const FpgaInfo& info);
    ~FPGADriver() override;

    // Marks the FPGA as initialised; from then on instance() answers without complaint.
    int32_t DriverInit() override;

    // The program's FPGA driver; panics "FPGADriver: no instance" when none exists and "FPGADriver:
    // fpga init not done yet." before DriverInit (returning the stored pointer when the panic returns).
    static FPGADriver* instance();
    // Whether the program has an initialised FPGA driver (no panic either way).
    static bool exists();

    // Registers the debug commands, which read, write and dump registers of either FPGA and report
    // the image's identity, with the parser of the calling block, once instance() has found the
    // driver. False when no parser takes them.
    static bool registerCommands();
    // Panics "FPGADriver::CheckAddressAlign(%08lX)" when the address has a bit of mask set; mask 0
    // means the natural alignment of the area (2 below REGISTER32_AREA, 4 at and above it). Whether the
    // address passed; the caller makes no access after the panic.
    static bool CheckAddressAlign(uint32_t address, uint32_t mask);

    const FpgaInfo& GetFpgaInfo() const { return info; }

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

private:
    // Runs a debug command for the parser.
    static void handleCommand(ParsedCommand& command);

    const FpgaInfo& info;
};
