#include "Checksum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The tables are complete at compile time: no call can see a table half filled.
static_assert(ChecksumTables::kCrc8[1] == 0x31);
static_assert(ChecksumTables::kCrc16[1] == 0xC0C1 && ChecksumTables::kCrc16[255] == 0x4040);
static_assert(ChecksumTables::kCrc32[1] == 0x77073096u && ChecksumTables::kCrc32[255] == 0x2D02EF8Du);

namespace
{
const std::string kCheck = "123456789";
}

TEST(ChecksumTest, StandardCheckValues)
{
    // CRC-8/NRSC-5 (polynomial 0x31, start 0xFF, no inversion).
    EXPECT_EQ(0xF7, Crc8(kCheck.data(), kCheck.size(), 0xFF));
    // CRC-16/ARC starts from 0, CRC-16/MODBUS from 0xFFFF; neither inverts.
    EXPECT_EQ(0xBB3D, Crc16(kCheck.data(), kCheck.size(), 0));
    EXPECT_EQ(0x4B37, Crc16(kCheck.data(), kCheck.size(), 0xFFFF));
    // CRC-32 (IEEE 802.3) with the caller's final inversion; without it, the register itself.
    EXPECT_EQ(0xCBF43926u, ~Crc32(kCheck.data(), kCheck.size(), 0xFFFFFFFFu));
    EXPECT_EQ(0x340BC6D9u, Crc32(kCheck.data(), kCheck.size(), 0xFFFFFFFFu));
}

TEST(ChecksumTest, LengthZeroAnswersTheStartValue)
{
    EXPECT_EQ(0x5A, Crc8(nullptr, 0, 0x5A));
    EXPECT_EQ(0x1234, Crc16(nullptr, 0, 0x1234));
    EXPECT_EQ(0xDEADBEEFu, Crc32(nullptr, 0, 0xDEADBEEFu));
}

TEST(ChecksumTest, AChecksumContinuesOverPieces)
{
    for (size_t split = 0; split <= kCheck.size(); ++split)
    {
        SCOPED_TRACE(split);
        const char* rest = kCheck.data() + split;
        const size_t restLength = kCheck.size() - split;
        EXPECT_EQ(0xF7, Crc8(rest, restLength, Crc8(kCheck.data(), split, 0xFF)));
        EXPECT_EQ(0xBB3D, Crc16(rest, restLength, Crc16(kCheck.data(), split, 0)));
        EXPECT_EQ(0x340BC6D9u, Crc32(rest, restLength, Crc32(kCheck.data(), split, 0xFFFFFFFFu)));
    }
}

namespace
{
// The checksums one bit at a time, straight from their polynomials: the reference for the fast loops.
uint32_t BitwiseReflected(const uint8_t* bytes, size_t length, uint32_t crc, uint32_t polynomial)
{
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = (crc & 1u) ? (crc >> 1) ^ polynomial : crc >> 1;
        }
    }
    return crc;
}
} // namespace

TEST(ChecksumTest, EveryLengthAndAlignmentMatchesTheBitwiseChecksum)
{
    std::vector<uint8_t> data(300);
    uint32_t seed = 12345;
    for (auto& byte : data)
    {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    for (size_t offset = 0; offset < 8; ++offset)
    {
        for (size_t length = 0; length + offset <= data.size(); length += (length < 40 ? 1 : 37))
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " length " << length);
            const uint8_t* bytes = data.data() + offset;
            EXPECT_EQ(BitwiseReflected(bytes, length, 0xFFFFu, 0xA001u), Crc16(bytes, length, 0xFFFF));
            EXPECT_EQ(BitwiseReflected(bytes, length, 0xFFFFFFFFu, 0xEDB88320u),
                      Crc32(bytes, length, 0xFFFFFFFFu));
        }
    }
}
