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

// The dump answer shows the second number in place of the part number when there is one, and is cut to
// the 255 characters of its answer.
TEST(ValveTagDataTest, TheDumpShowsTheSecondNumberAndIsCutTo255Characters)
{
    ValveTagData data;
    data.portCount = 7;
    data.positionCount = 6;
    data.maxPressure = 345;
    data.maxSwitches = 30000;
    data.maintenanceByte = 17;
    EXPECT_EQ("----,----,----,7,6,345,30000,17", data.dumpText());
    data.rnText = "RN-1";
    EXPECT_EQ("RN-1,----,----,7,6,345,30000,17", data.dumpText());
    data.rnText = std::string(200, 'r');
    data.serialNumber = std::string(100, 's');
    const std::string dump = data.dumpText();
    EXPECT_EQ(std::string(200, 'r') + "," + std::string(54, 's'), dump);
}
