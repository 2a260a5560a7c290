#pragma once

#include "FPGADriver.h"
#include "ZeroedPages.h"

#include <cstdint>
#include <memory>

// The FPGA of this host: both FPGA windows as plain memory (FPGA 1 from 0x40000000, FPGA 2 from
// 0x80000000, 0x200000 bytes each, zero at construction), every register reading back what was last
// written. Values are kept in the host's byte order, so a 32-bit register is four consecutive bytes with
// the least significant one first, in either window and area. An address outside both windows panics
// "Invalid Address"; the access then reads 0 or changes nothing. Its image's date, file and revision
// are all "Simul".
//
// Each access is one atomic operation on the register's memory, so processes may read and write
// registers at the same time; ModifyRegister32 is a single atomic read-modify-write.
class FPGASimulDriver : public FPGADriver
{
public:
    static constexpr uint32_t FPGA1_BASE = 0x40000000;
    static constexpr uint32_t FPGA2_BASE = 0x80000000;
    static constexpr uint32_t WINDOW_SIZE = 0x200000;

    FPGASimulDriver();
    ~FPGASimulDriver() override;

    uint16_t GetRegister16(uint32_t address) override;
    uint32_t GetRegister32(uint32_t address) override;
    int32_t SetRegister(uint32_t address, uint16_t value) override;
    int32_t SetRegister32(uint32_t address, uint32_t value) override;
    int32_t ModifyRegister32(uint32_t address, uint32_t clearMask, uint32_t setMask) override;

private:
    // The memory of an access of width bytes at the address; null (after the panic) outside the windows
    // or when the access is not aligned to its width.
    void* locate(uint32_t address, uint32_t width);

    // Pages that the system supplies zeroed on first use: a start pays only for the registers it writes.
    using Window = std::unique_ptr<uint32_t, ZeroedPages::Deleter>;
    static Window zeroedWindow();

    Window fpga1;
    Window fpga2;
};
