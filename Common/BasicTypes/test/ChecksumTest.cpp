#include "Checksum.h"

#include <gtest/gtest.h>

#include <string>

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
