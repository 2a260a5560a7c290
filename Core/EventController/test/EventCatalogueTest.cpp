#include "EventCatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace
{
TEST(EventCatalogueTest, TheRowsCountPerTypeAreUniqueAndAscendByNumber)
{
    std::map<char, int> perType;
    std::set<int32_t> numbers;
    int32_t previous = -1;
    for (size_t place = 0; place < EventCatalogue::ROW_COUNT; ++place)
    {
        const EventCatalogue::Row& row = EventCatalogue::ROWS[place];
        ++perType[row.type];
        EXPECT_TRUE(numbers.insert(row.number).second) << row.number << " twice";
        EXPECT_LT(previous, row.number) << "row " << place;
        previous = row.number;
        // The text begins with the prefix of the event line.
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "E%c %05d", row.type, row.number);
        EXPECT_EQ(0u, std::string(row.text).rfind(prefix, 0)) << row.text;
    }
    EXPECT_EQ(592u, EventCatalogue::ROW_COUNT);
    EXPECT_EQ((std::map<char, int>{{'E', 138}, {'F', 15}, {'I', 4}, {'S', 172}, {'V', 263}}), perType);
    EXPECT_GE(99999, previous);
}

TEST(EventCatalogueTest, ANumberGivesItsRowAndAnUnknownOneNone)
{
    const EventCatalogue::Row* coldStart = EventCatalogue::find(10210);
    ASSERT_NE(nullptr, coldStart);
    EXPECT_STREQ("COLD_STARTED", coldStart->name);
    EXPECT_STREQ("EV 10210 <out time_of_coldstart:Time_in_SecsSince1970>", coldStart->text);
    const EventCatalogue::Row* timeout = EventCatalogue::find(62);
    ASSERT_NE(nullptr, timeout);
    EXPECT_STREQ("TIMEOUT", timeout->name);
    EXPECT_STREQ("EE 00062", timeout->text);
    EXPECT_EQ(nullptr, EventCatalogue::find(1));
    EXPECT_STREQ("???", EventCatalogue::nameOf(1));
    EXPECT_STREQ("SSV_NOT_PRESENT", EventCatalogue::nameOf(23000));
    // The names are kept as the table has them.
    EXPECT_STREQ("Yev_PEAK_STATUS", EventCatalogue::nameOf(26000));
}
}  // namespace
