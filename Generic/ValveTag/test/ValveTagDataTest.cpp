#include "ValveTagData.h"

#include <gtest/gtest.h>

#include <cstdint>

// The rated switch count from its tag word: the last digit is a power of ten, held within the range
// the count is queried in.
TEST(ValveTagDataTest, TheRatedSwitchCountIsDecodedFromItsWord)
{
    const struct
    {
        int16_t word;
        uint32_t count;
    } cases[] = {
        {0, 0},
        {3000, 30000},
        {3001, 30000},
        {1235, 123000000},
        {9, 0},
        {18, 1000000000},
        {19, 2147483647},
        {32767, 2147483647},  // 32760 x 10^7 does not fit in 32 bits
        {32766, 2147483647},
        {2146, 2140000000},
        {2156, 2147483647},
        {32760, 327600},
        {-1, 0},
        {-3000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.count, ValveTagData::decodeMaxSwitches(c.word)) << c.word;
}
