#pragma once
// Table-driven byte checksums: CRC-8 (polynomial 0x31, most significant bit first), CRC-16 (reflected
// polynomial 0xA001) and CRC-32 (reflected IEEE 802.3 polynomial 0xEDB88320).
//
// None of the functions inverts the register before or after: the caller gives the start value and does
// any final inversion, so a checksum can be continued over several pieces of data. Crc16 from 0 is the
// CRC-16 known as ARC; Crc32 from 0xFFFFFFFF with the result inverted by the caller is the IEEE CRC-32.
//
// The tables are built at compile time, so they are complete before any thread can call the functions.
// Any thread may call the functions.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ChecksumTables
{
// Entry i is the CRC register after eight shifts of the byte i, most significant bit first.
constexpr std::array<uint8_t, 256> MakeMsbFirstTable(uint8_t polynomial)
{
    std::array<uint8_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
    {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = ((crc & 0x80u) ? (crc << 1) ^ polynomial : crc << 1) & 0xFFu;
        }
        table[i] = static_cast<uint8_t>(crc);
    }
    return table;
}

// Entry i is the CRC register after eight shifts of the byte i, least significant bit first.
template <typename Register>
constexpr std::array<Register, 256> MakeLsbFirstTable(Register polynomial)
{
    std::array<Register, 256> table{};
    for (unsigned i = 0; i < 256; ++i)
    {
        Register crc = static_cast<Register>(i);
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = (crc & 1u) ? static_cast<Register>((crc >> 1) ^ polynomial) : static_cast<Register>(crc >> 1);
        }
        table[i] = crc;
    }
    return table;
}

inline constexpr std::array<uint8_t, 256> kCrc8 = MakeMsbFirstTable(0x31);
inline constexpr std::array<uint16_t, 256> kCrc16 = MakeLsbFirstTable<uint16_t>(0xA001);
inline constexpr std::array<uint32_t, 256> kCrc32 = MakeLsbFirstTable<uint32_t>(0xEDB88320u);

} // namespace ChecksumTables

inline uint8_t Crc8(const void* data, size_t length, uint8_t crc)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i)
    {
        crc = ChecksumTables::kCrc8[bytes[i] ^ crc];
    }
    return crc;
}

// CRC-16 and CRC-32 take eight bytes per step (slice-by-8); the result is the same as one byte at a time.
uint16_t Crc16(const void* data, size_t length, uint16_t crc);
uint32_t Crc32(const void* data, size_t length, uint32_t crc);
