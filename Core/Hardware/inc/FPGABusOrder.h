#pragma once

#include <cstdint>

// The orders in which the FPGA bus presents values of the 16-bit register area: the register at the
// lower address holds the more significant half of a 32-bit value and the first word of a 64-bit one,
// and the byte at an even address is the high byte of its register. Each conversion is its own inverse.
namespace FPGABusOrder
{
// A 32-bit value with its two 16-bit halves exchanged.
constexpr uint32_t ExchangeHalves(uint32_t value)
{
    return (value << 16) | (value >> 16);
}

// A 64-bit value with its four 16-bit words in reverse order.
constexpr uint64_t ReverseWords(uint64_t value)
{
    return (value << 48) | ((value << 16) & 0x0000FFFF00000000ULL) | ((value >> 16) & 0x00000000FFFF0000ULL) |
           (value >> 48);
}

// Exchanges the two bytes of every 16-bit word of the buffer (count bytes; an odd last byte stays).
void SwapBytes(uint8_t* buffer, uint32_t count);
}  // namespace FPGABusOrder
