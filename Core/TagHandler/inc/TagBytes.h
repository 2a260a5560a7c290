#pragma once

#include <cstdint>

// Big-endian numbers of width 1 to 4 bytes in tag images and slave-board messages.
namespace TagBytes
{
inline void PutBigEndian(uint8_t* out, uint32_t value, int32_t width)
{
    for (int32_t i = 0; i < width; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

inline uint32_t GetBigEndian(const uint8_t* in, int32_t width)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i)
        value = value << 8 | in[i];
    return value;
}
}  // namespace TagBytes
