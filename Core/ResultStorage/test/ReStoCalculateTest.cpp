/*
 * Checks the arithmetic of the storage with tables of values: sizes rounded up to blocks of 512
 * bytes, the succession of consecutive numbers, and ranges of numbers that may wrap. Sizes of zero
 * are tested apart, as they count as panics.
 */
#include "PanicRecorder.h"
#include "ReStoCalculate.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ReStoCalculateTest, BlocksAndMultiplesRoundUpToWholeBlocks)
{
    // One byte over a block takes a whole further one: 513 needs 2 blocks, or 1024 bytes. The last
    // case is the largest multiple of 512 that fits in 32 bits, 8388607 * 512, and must come out
    // without overflow.
    const struct
    {
        uint32_t bytes;
        uint32_t blocks;
        uint32_t multiple;
    } cases[] = {{1, 1, 512}, {36, 1, 512}, {512, 1, 512}, {513, 2, 1024}, {1024, 2, 1024}, {10240, 20, 10240},
                 {0xFFFFFE00u, 8388607, 0xFFFFFE00u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(c.blocks, ReStoCalculate::NumberOfNeededBlocks(c.bytes));
        EXPECT_EQ(c.multiple, ReStoCalculate::MultipleOfTheBlockSize(c.bytes));
    }
}

TEST(ReStoCalculateTest, NoBytesIsAPanic)
{
    PanicRecorder panics;
    // Each function answers 0 and reports its own panic, so a caller gets a defined value.
    EXPECT_EQ(0u, ReStoCalculate::NumberOfNeededBlocks(0));
    EXPECT_EQ(0u, ReStoCalculate::MultipleOfTheBlockSize(0));
    EXPECT_EQ((std::vector<std::string>{"ReStoCalculate::NumberOfNeededBlocks(",
                                        "ReStoCalculate::MultipleOfTheBlockSize("}),
              panics.Texts());
}

TEST(ReStoCalculateTest, ConsecutiveNumbersRunTo2147483647AndStartAgainAt1)
{
    // The number after 2147483647 is 1 and not 0, so 0 does not come up again once counting has
    // begun.
    const struct
    {
        uint32_t before;
        uint32_t after;
    } cases[] = {{0, 1}, {1, 2}, {2147483646, 2147483647}, {2147483647, 1}};
    for (const auto& c : cases)
    {
        uint32_t number = c.before;
        ReStoDef::NextConsecNumber(number);
        EXPECT_EQ(c.after, number) << c.before;
    }
}

TEST(ReStoCalculateTest, RangesMayWrap)
{
    // Both ends belong to the range. If first is greater than last, the range wraps and holds the
    // numbers from first upwards and those up to last: 4000000000..5 holds 3 but not 6, and 20..10
    // leaves out 15.
    const struct
    {
        uint32_t first;
        uint32_t last;
        uint32_t number;
        bool inRange;
    } cases[] = {
        {10, 20, 20, true},         {10, 20, 10, true},         {10, 20, 9, false},      {10, 20, 21, false},
        {4000000000u, 5, 3, true},  {4000000000u, 5, 4000000001u, true}, {4000000000u, 5, 6, false},
        {20, 10, 15, false},        {7, 7, 7, true},            {2147483600u, 40, 2147483647u, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inRange, ReStoDef::ConsecInRange(c.first, c.last, c.number))
            << c.first << ".." << c.last << " " << c.number;
}
