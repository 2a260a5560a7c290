#include "MemoryProbe.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr uint64_t MIB = MemoryProbe::MIB;
constexpr uint64_t GIB = 1024 * MIB;

// The probe of "~PARSER:CHECKMEM 0" runs on the Parser of a core, which answers no other controller
// meanwhile: whatever memory is free (up to its limit), it finds the largest block in a few tries, each
// try the allocation of one block, and in one where the whole limit fits.
TEST(MemoryProbeTest, TheLargestBlockIsFoundInFewTriesWhateverMemoryIsFree)
{
    struct Case
    {
        uint64_t limit;
        // The largest block that the allocator serves.
        uint64_t served;
        uint64_t largestMiB;
        unsigned maxTries;
    };
    const Case cases[] = {
        {3 * MIB + 5, UINT64_MAX, 3, 1},
        {MIB - 1, UINT64_MAX, 0, 0},
        {10 * MIB, 10 * MIB, 10, 1},
        {1024 * GIB, 1024 * GIB, 1024 * 1024, 1},
        // Halving the range of sizes between the limit and none: 65536 MiB in 17 steps.
        {64 * GIB, 0, 0, 18},
        {64 * GIB, 700 * MIB, 700, 18},
        {64 * GIB, 700 * MIB - 1, 699, 18},
        {64 * GIB, 64 * GIB - 1, 65535, 18},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(::testing::Message() << "limit " << each.limit << ", served " << each.served);
        unsigned tries = 0;
        const uint64_t found = MemoryProbe::largestBlockMiB(each.limit, [&](size_t size) {
            ++tries;
            EXPECT_LE(size, each.limit);
            return size <= each.served;
        });
        EXPECT_EQ(each.largestMiB, found);
        EXPECT_LE(tries, each.maxTries);
    }
}

TEST(MemoryProbeTest, TheAllocatorServesBlocksBelowTheLimit)
{
    EXPECT_EQ(3u, MemoryProbe::largestBlockMiB(3 * MIB + 5));
    EXPECT_EQ(0u, MemoryProbe::largestBlockMiB(MIB - 1));
}

// Kept blocks are never freed, so what they may hold in all is bounded: a block beyond the bound is
// refused as one the allocator cannot serve, and a smaller one that still fits is kept.
TEST(MemoryProbeTest, KeptBlocksHoldNoMoreThanTheirLimitInAll)
{
    constexpr size_t BLOCK = 1000;
    constexpr uint64_t LIMIT = 3500;
    MemoryProbe::KeptBlocks kept(LIMIT);
    for (int block = 0; block < 3; ++block)
        EXPECT_NE(nullptr, kept.keep(BLOCK)) << block;
    EXPECT_EQ(nullptr, kept.keep(BLOCK));
    EXPECT_NE(nullptr, kept.keep(LIMIT - 3 * BLOCK));
    EXPECT_EQ(nullptr, kept.keep(1));
}
}  // namespace
