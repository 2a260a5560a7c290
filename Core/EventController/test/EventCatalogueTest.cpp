/*
 * Pins down the event catalogue in two forms: the program's fixed table of rows and the library's
 * list, which drops some of those rows and adds its own. The first test puts both forms through
 * the same checks, the second compares them with each other, and the last looks rows up by number
 * in the program's table alone.
 */
#include "EventCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
TEST(EventCatalogueTest, TheRowsCountPerTypeAreUniqueAndAscendByNumber)
{
    const std::vector<EventCatalogue::Row> program(EventCatalogue::ROWS, EventCatalogue::ROWS + EventCatalogue::ROW_COUNT);
    const struct
    {
        const char* name;
        const std::vector<EventCatalogue::Row>& rows;
        size_t count;
        // The counts per type have to add up to the row count beside them: 138 + 15 + 4 + 172 +
        // 263 = 592 for the program. A new row therefore changes two figures, its type's and the
        // total.
        std::map<char, int> perType;
    } catalogues[] = {
        {"program", program, 592, {{'E', 138}, {'F', 15}, {'I', 4}, {'S', 172}, {'V', 263}}},
        {"library", EventCatalogue::libraryRows(), 503, {{'E', 107}, {'F', 15}, {'I', 4}, {'S', 148}, {'V', 229}}},
    };
    for (const auto& catalogue : catalogues)
    {
        SCOPED_TRACE(catalogue.name);
        std::map<char, int> perType;
        std::set<int32_t> numbers;
        int32_t previous = -1;
        for (size_t place = 0; place < catalogue.rows.size(); ++place)
        {
            const EventCatalogue::Row& row = catalogue.rows[place];
            ++perType[row.type];
            EXPECT_TRUE(numbers.insert(row.number).second) << row.number << " twice";
            EXPECT_LT(previous, row.number) << "row " << place;
            previous = row.number;
            // The text begins with the prefix of the event line.
            char prefix[16];
            // Five digits with leading zeros: type E and number 62 give "EE 00062", and rfind from
            // position 0 matches at the start of the text only.
            std::snprintf(prefix, sizeof prefix, "E%c %05d", row.type, row.number);
            EXPECT_EQ(0u, std::string(row.text).rfind(prefix, 0)) << row.text;
        }
        EXPECT_EQ(catalogue.count, catalogue.rows.size());
        EXPECT_EQ(catalogue.perType, perType);
        // After the loop previous holds the last number, the largest when the rows ascend, so this
        // one check keeps the numbers within the five digits of the prefix.
        EXPECT_GE(99999, previous);
    }
}

// The library leaves out the program's rows of the numbers it lists and has its own rows besides.
TEST(EventCatalogueTest, TheLibrarysCatalogueLeavesOutTheListedRowsAndHasItsOwn)
{
    const std::vector<EventCatalogue::Row>& library = EventCatalogue::libraryRows();
    const auto has = [&](int32_t number) {
        return std::any_of(library.begin(), library.end(), [number](const EventCatalogue::Row& row) { return row.number == number; });
    };
    for (size_t place = 0; place < EventCatalogue::LIBRARY_LEFT_OUT_COUNT; ++place)
    {
        // find answers from the program's table, so a listed number without a row there fails
        // here: the list may name only rows that exist.
        EXPECT_NE(nullptr, EventCatalogue::find(EventCatalogue::LIBRARY_LEFT_OUT[place])) << "the program keeps it";
        EXPECT_FALSE(has(EventCatalogue::LIBRARY_LEFT_OUT[place])) << EventCatalogue::LIBRARY_LEFT_OUT[place];
    }
    EXPECT_TRUE(has(10210));
    const auto own = std::find_if(library.begin(), library.end(), [](const EventCatalogue::Row& row) { return row.number == 37500; });
    ASSERT_NE(library.end(), own);
    EXPECT_STREQ("BZL_MOTOR_TEMP", own->name);
    EXPECT_STREQ("EE 37500 <inout motornumber:Int_0_10>", own->text);
    EXPECT_EQ(nullptr, EventCatalogue::find(37500)) << "the program's catalogue has no library row";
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
    // nameOf gives a printable text even for a number without a row, where find gives null.
    EXPECT_STREQ("???", EventCatalogue::nameOf(1));
    EXPECT_STREQ("SSV_NOT_PRESENT", EventCatalogue::nameOf(23000));
    // The names are kept as the table has them.
    EXPECT_STREQ("Yev_PEAK_STATUS", EventCatalogue::nameOf(26000));
}
}  // namespace
