#pragma once

#include "BiosRegisterDriver.h"

#include <cstdint>

class ParsedCommand;

// The one path by which firmware code reaches the FPGA registers: typed 8-, 16-, 32- and 64-bit reads
// and writes with absolute bus addresses, bitwise changes of a register and block transfers. One
// instance per program, reached through instance().
//
// This class is the board's driver: it reaches the FPGA bus through the bios transfers of its bases and
// converts values between the processor's order and the bus's order in the 16-bit register area (below
// REGISTER32_AREA): a 32-bit value travels with its halves exchanged, a 64-bit one with its four words
// reversed, a byte buffer with the bytes of every word swapped. The 32-bit area (FPGA 2 included)
// transfers values unchanged. On this host the bios transfers do nothing, so the driver that exists is
// always the simulated FPGA (FPGASimulDriver), which replaces every register operation.
//
// Any process may call the register operations. A bit change of a register that several processes
// write (a motor's control register) is made with ModifyRegister32, which the simulated FPGA makes
// indivisible: no writer can put back a stale copy of bits that another writer changed in between.
//
// Each signed entry (…Signed, or a signed buffer) is the twin of the unsigned one and forwards to it.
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
    // The loaded configuration image: two words that describe it on the board (0 here, read by nothing)
    // and its identity (not owned).
    struct FpgaDescriptor
    {
        uint32_t imageWords[2];
        const FpgaInfo* info;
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

    // descriptor (not owned) outlives the driver. A second driver panics "FPGADriver: 2nd instance" and
    // becomes the program's all the same.
    explicit FPGADriver(const FpgaDescriptor& descriptor);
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

    // The bios transfers of the board (unit 0); the simulated FPGA replaces them with its memory.
    int32_t Write(uint32_t unit, uint32_t address, void* buffer, uint32_t* length, bool wait) override;
    int32_t Read(uint32_t unit, uint32_t address, void* buffer, uint32_t* length, bool wait) override;
    // OR / AND of value into width (1, 2 or 4) bytes at the address.
    virtual int32_t OrBits(uint32_t address, uint32_t value, uint32_t width);
    virtual int32_t AndBits(uint32_t address, uint32_t value, uint32_t width);

    // Called by the static misc main's interrupt; the board needs nothing there.
    virtual void InterruptHook() {}
    virtual int32_t GetFpgaAttribute() { return attribute; }
    virtual const FpgaInfo* GetFpgaInfo() { return descriptor.info; }

    virtual uint64_t GetRegister64(uint32_t address);
    virtual uint32_t GetRegister32(uint32_t address);
    virtual uint16_t GetRegister16(uint32_t address);
    virtual uint8_t GetRegister8(uint32_t address);
    int32_t GetRegister32Signed(uint32_t address) { return static_cast<int32_t>(GetRegister32(address)); }
    int32_t GetRegister16Signed(uint32_t address) { return static_cast<int16_t>(GetRegister16(address)); }
    int32_t GetRegister8Signed(uint32_t address) { return static_cast<int8_t>(GetRegister8(address)); }

    // Writes width (1, 2 or 4) bytes of value, without conversion.
    virtual int32_t SetRegisterWidth(uint32_t address, uint32_t value, uint8_t width);
    // 16-bit write; the 32-bit area panics "FPGADriver::SetRegister(%08X, %04X)".
    virtual int32_t SetRegister(uint32_t address, uint16_t value);
    virtual int32_t SetRegister32(uint32_t address, uint32_t value);
    virtual int32_t SetRegister64(uint32_t address, uint64_t value);
    // A 16-bit value into a 16- or 32-bit register.
    virtual int32_t SetRegisterLow16(uint32_t address, uint16_t value);
    int32_t SetRegisterSigned(uint32_t address, int16_t value) { return SetRegister(address, static_cast<uint16_t>(value)); }
    int32_t SetRegister32Signed(uint32_t address, int32_t value) { return SetRegister32(address, static_cast<uint32_t>(value)); }
    int32_t SetRegisterLow16Signed(uint32_t address, int16_t value)
    {
        return SetRegisterLow16(address, static_cast<uint16_t>(value));
    }

    // 16-bit area only: the 32-bit area panics "FPGADriver::AndToRegister(%08X, %04X)" /
    // "FPGADriver::OrToRegister(%08X, %04X)".
    virtual int32_t AndToRegister(uint32_t address, uint16_t mask);
    virtual int32_t OrToRegister(uint32_t address, uint16_t mask);
    // register = register AND mask / register OR mask (32-bit).
    virtual int32_t AndToRegister32(uint32_t address, uint32_t mask);
    virtual int32_t OrToRegister32(uint32_t address, uint32_t mask);
    // The mask on the lower 16 bits of a 16- or 32-bit register; the upper half of a 32-bit one keeps
    // its value.
    virtual int32_t AndToRegisterLow16(uint32_t address, uint16_t mask);
    virtual int32_t OrToRegisterLow16(uint32_t address, uint16_t mask);
    // register = (register AND NOT clearMask) OR setMask.
    virtual int32_t ModifyRegister32(uint32_t address, uint32_t clearMask, uint32_t setMask);

    virtual int32_t GetRegisterBytes(uint32_t address, uint8_t* buffer, uint32_t count);
    virtual int32_t GetRegisterBlock16(uint32_t address, uint16_t* values, uint32_t count);
    virtual int32_t GetRegisterBlock32(uint32_t address, uint32_t* values, uint32_t count);
    virtual int32_t GetRegisterBlock64(uint32_t address, uint64_t* values, uint32_t count);
    int32_t GetRegisterBytes(uint32_t address, char* buffer, uint32_t count)
    {
        return GetRegisterBytes(address, reinterpret_cast<uint8_t*>(buffer), count);
    }
    int32_t GetRegisterBlock16(uint32_t address, int16_t* values, uint32_t count)
    {
        return GetRegisterBlock16(address, reinterpret_cast<uint16_t*>(values), count);
    }
    int32_t GetRegisterBlock32(uint32_t address, int32_t* values, uint32_t count)
    {
        return GetRegisterBlock32(address, reinterpret_cast<uint32_t*>(values), count);
    }

    // Byte-buffer write of an even count (an odd one panics "FPGADriver::SetRegister(%08lX, pBuffer,
    // %lu)" before anything is written). The board's conversions are made in the caller's buffers.
    virtual int32_t SetRegister(uint32_t address, uint8_t* buffer, uint32_t count);
    virtual int32_t SetRegisterBlock16(uint32_t address, uint16_t* values, uint32_t count);
    virtual int32_t SetRegisterBlock32(uint32_t address, uint32_t* values, uint32_t count);
    virtual int32_t SetRegisterBlock64(uint32_t address, uint64_t* values, uint32_t count);
    int32_t SetRegister(uint32_t address, char* buffer, uint32_t count)
    {
        return SetRegister(address, reinterpret_cast<uint8_t*>(buffer), count);
    }
    int32_t SetRegisterBlock16(uint32_t address, int16_t* values, uint32_t count)
    {
        return SetRegisterBlock16(address, reinterpret_cast<uint16_t*>(values), count);
    }
    int32_t SetRegisterBlock32(uint32_t address, int32_t* values, uint32_t count)
    {
        return SetRegisterBlock32(address, reinterpret_cast<uint32_t*>(values), count);
    }

    // Panics "FPGADriver::CheckAddressAlign(%08lX)" when the address has a bit of mask set; mask 0
    // means the natural alignment of the area (2 below REGISTER32_AREA, 4 at and above it). Whether the
    // address passed; the caller makes no access after the panic.
    static bool CheckAddressAlign(uint32_t address, uint32_t mask);
    static bool isRegister16(uint32_t address) { return address < REGISTER32_AREA; }

protected:
    const FpgaDescriptor& getDescriptor() const { return descriptor; }

private:
    // The board's transfers, never an override's.
    int32_t busWrite(uint32_t address, void* buffer, uint32_t length);
    int32_t busRead(uint32_t address, void* buffer, uint32_t length);

    // Runs a debug command for the parser.
    static void handleCommand(ParsedCommand& command);

    const FpgaDescriptor& descriptor;
    int32_t attribute = 0;
};
