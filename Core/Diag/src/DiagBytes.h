/*
 * Packs numbers of up to 32 bits into bytes, lowest byte first, and reads them back the same way
 * on any machine.
 */
#pragma once

#include <cstdint>

// The little-endian numbers of the diagnosis's non-volatile blocks and tag images.
namespace DiagBytes
{
inline void put(uint32_t value, uint8_t* bytes, int count = 4)
{
    // With count 2, 0x1234 becomes 0x34, 0x12; bits above the count are dropped.
    for (int index = 0; index < count; ++index)
        bytes[index] = static_cast<uint8_t>(value >> (8 * index));
}

inline uint32_t get(const uint8_t* bytes, int count = 4)
{
    uint32_t value = 0;
    for (int index = count - 1; index >= 0; --index)
        value = (value << 8) | bytes[index];
    return value;
}

inline void putSigned(int32_t value, uint8_t* bytes) { put(static_cast<uint32_t>(value), bytes); }

inline int32_t getSigned(const uint8_t* bytes) { return static_cast<int32_t>(get(bytes)); }
}  // namespace DiagBytes
