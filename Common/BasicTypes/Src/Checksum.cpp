#include "Checksum.h"

#include <array>

namespace
{
// Slice-by-8 for a reflected CRC of at most 32 bits: slice k, entry i is the register after the byte i
// followed by k zero bytes. Eight bytes then fold into the register with eight independent look-ups,
// which the processor overlaps, instead of eight dependent ones.
using Slices = std::array<std::array<uint32_t, 256>, 8>;

template <typename Register>
constexpr Slices MakeSlices(const std::array<Register, 256>& table)
{
    Slices slices{};
    for (unsigned i = 0; i < 256; ++i)
    {
        slices[0][i] = table[i];
    }
    for (unsigned k = 1; k < 8; ++k)
    {
        for (unsigned i = 0; i < 256; ++i)
        {
            const uint32_t previous = slices[k - 1][i];
            slices[k][i] = (previous >> 8) ^ slices[0][previous & 0xFFu];
        }
    }
    return slices;
}

constexpr Slices kCrc16Slices = MakeSlices(ChecksumTables::kCrc16);
constexpr Slices kCrc32Slices = MakeSlices(ChecksumTables::kCrc32);

uint32_t LoadLittleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The register is held in 32 bits with its unused upper bits zero, so one loop serves CRC-16 and CRC-32.
uint32_t UpdateReflected(const Slices& slices, const void* data, size_t length, uint32_t crc)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (; length >= 8; bytes += 8, length -= 8)
    {
        const uint32_t low = crc ^ LoadLittleEndian32(bytes);
        const uint32_t high = LoadLittleEndian32(bytes + 4);
        crc = slices[7][low & 0xFFu] ^ slices[6][(low >> 8) & 0xFFu] ^ slices[5][(low >> 16) & 0xFFu] ^
              slices[4][low >> 24] ^ slices[3][high & 0xFFu] ^ slices[2][(high >> 8) & 0xFFu] ^
              slices[1][(high >> 16) & 0xFFu] ^ slices[0][high >> 24];
    }
    for (; length > 0; ++bytes, --length)
    {
        crc = (crc >> 8) ^ slices[0][(*bytes ^ crc) & 0xFFu];
    }
    return crc;
}
} // namespace

uint16_t Crc16(const void* data, size_t length, uint16_t crc)
{
    return static_cast<uint16_t>(UpdateReflected(kCrc16Slices, data, length, crc));
}

uint32_t Crc32(const void* data, size_t length, uint32_t crc)
{
    return UpdateReflected(kCrc32Slices, data, length, crc);
}
