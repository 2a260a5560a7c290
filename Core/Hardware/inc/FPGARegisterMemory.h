#pragma once

#include "ZeroedPages.h"

#include <cstdint>
#include <memory>

// The memory of the simulated FPGA's two windows (FPGA 1 from 0x40000000, FPGA 2 from 0x80000000,
// 0x200000 bytes each, zero at construction). Values are kept in the host's byte order. An access of 1,
// 2, 4 or 8 bytes may start at any address; each is indivisible against the others: an aligned one is an
// atomic operation on its memory, any other takes the memory's lock.
//
// An access that does not lie wholly inside one window panics "Invalid Address" and touches nothing.
// Any thread may call every operation.
class FPGARegisterMemory
{
public:
    static constexpr uint32_t FPGA1_BASE = 0x40000000;
    static constexpr uint32_t FPGA2_BASE = 0x80000000;
    static constexpr uint32_t WINDOW_SIZE = 0x200000;

    FPGARegisterMemory();

    // Whether the length bytes at the address lie wholly inside one window.
    static bool holds(uint32_t address, uint64_t length);
    // The memory of length bytes at the address, or null after the panic.
    uint8_t* locate(uint32_t address, uint64_t length);

    // Scalar accesses of width 1, 2, 4 or 8 bytes on memory that locate gave.
    static uint64_t load(const uint8_t* memory, uint32_t width);
    static void store(uint8_t* memory, uint64_t value, uint32_t width);
    static void andBits(uint8_t* memory, uint64_t mask, uint32_t width);
    static void orBits(uint8_t* memory, uint64_t bits, uint32_t width);
    // Replaces the 4 bytes with (old AND NOT clearMask) OR setMask in one step.
    static void modify32(uint8_t* memory, uint32_t clearMask, uint32_t setMask);

private:
    using Window = std::unique_ptr<uint8_t, ZeroedPages::Deleter>;
    static Window zeroedWindow();

    Window fpga1;
    Window fpga2;
};
