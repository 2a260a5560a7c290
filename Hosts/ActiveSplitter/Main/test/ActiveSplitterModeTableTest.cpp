#include "ActiveSplitterEncoder.h"
#include "ActiveSplitterModeTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
TEST(ActiveSplitterModeTableTest, EachPartNumberHasItsRowsAndItsHalfCycles)
{
    const struct
    {
        const char* partNumber;
        size_t rows;
        size_t mode;
        double frequency;
        uint16_t first;
        uint16_t second;
        uint32_t groove;
        uint16_t halfCycle;
    } rows[] = {
        {"4710-2041", 31, 0, 0, 1, 0, 18, 0},
        {"4710-2041", 31, 10, 2.0, 1, 2, 18, 250},
        {"4710-2041", 31, 11, 0.2, 5, 6, 30, 2500},
        {"4710-2041", 31, 30, 2.0, 3, 4, 60, 250},
        {"4710-2042", 35, 0, 0, 1, 0, 20, 0},
        {"4710-2042", 35, 21, 0.2, 5, 6, 300, 2500},
        {"4710-2042", 35, 34, 0.5, 1, 2, 20, 1000},
        {"4710-2044/R", 35, 31, 0.25, 1, 2, 20, 2000},
        {"4710-2043", 15, 1, 2.0, 5, 6, 200, 250},
        {"4710-2043", 15, 9, 0.5, 3, 4, 60, 1000},
        {"4710-2043", 15, 14, 0.4, 1, 2, 10, 1250},
    };
    for (const auto& row : rows)
    {
        const auto table = ActiveSplitterModeTable::forPartNumber(row.partNumber);
        ASSERT_EQ(row.rows, table.size()) << row.partNumber;
        const ActiveSplitterModeTable::Row& mode = table[row.mode];
        EXPECT_DOUBLE_EQ(row.frequency, mode.frequency) << row.partNumber << " " << row.mode;
        EXPECT_EQ(row.first, mode.firstPosition) << row.partNumber << " " << row.mode;
        EXPECT_EQ(row.second, mode.secondPosition) << row.partNumber << " " << row.mode;
        EXPECT_EQ(row.groove, mode.grooveSize) << row.partNumber << " " << row.mode;
        if (row.mode != 0)
        {
            EXPECT_EQ(row.halfCycle, ActiveSplitterModeTable::halfCycleMs(mode.frequency)) << row.partNumber << " " << row.mode;
        }
    }
    for (const char* unsupported : {"4710-2040", "4710-204", ""})
        EXPECT_TRUE(ActiveSplitterModeTable::forPartNumber(unsupported).empty()) << unsupported;
}

TEST(ActiveSplitterModeTableTest, EncoderPositionsTurnBackIntoTheRevolution)
{
    const struct
    {
        int16_t offsetTenths;
        int16_t stepTenths;
        std::map<uint8_t, uint8_t> map;
        uint8_t count;
        uint8_t position;
        bool found;
        uint16_t counts;
    } rows[] = {
        {900, 600, {}, 6, 1, true, 360},
        {900, 600, {}, 6, 2, true, 120},
        {900, 600, {}, 6, 3, true, 1320},
        {900, 600, {}, 6, 6, true, 600},
        {900, 600, {}, 6, 7, false, 0},
        {900, 600, {{4, 0}, {9, 1}}, 6, 9, true, 120},
        {900, 600, {{4, 0}, {9, 1}}, 6, 1, false, 0},
        {3599, 10, {}, 2, 2, true, 1435},
        {0, 3599, {}, 3, 3, true, 2},
        // The splitter's own tag: -30 degrees, 60 degrees apart.
        {-300, 600, {}, 6, 1, true, 1320},
        {-300, 600, {}, 6, 2, true, 1080},
        {-300, 600, {}, 6, 6, true, 120},
    };
    for (const auto& row : rows)
    {
        const ActiveSplitterEncoder encoder(row.offsetTenths, row.stepTenths, row.map, row.count);
        uint16_t counts = 0;
        EXPECT_EQ(row.found, encoder.position(row.position, counts)) << row.offsetTenths << " " << int(row.position);
        EXPECT_EQ(row.counts, counts) << row.offsetTenths << " " << int(row.position);
    }
    const ActiveSplitterEncoder layout(900, 600, {}, 6);
    EXPECT_EQ(360, layout.offset());
    EXPECT_EQ(240, layout.step());
}
}  // namespace
