#include "RemotePartnerList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using Names = std::set<std::string>;

TEST(RemotePartnerListTest, TextsAreAcceptedOrRefusedByTheirRules)
{
    struct Case
    {
        const char* text;
        uint8_t maxModules;
        bool autoAllowed;
        bool accepted;
        bool autoMode;
        Names names;
    };
    const Case cases[] = {
        {"AUTO", 3, true, true, true, {}},
        {" a u T o ", 3, true, true, true, {}},
        {"AUTO", 5, false, false, false, {}},  // one token of 4 characters
        {"", 3, true, true, false, {}},
        {"A1234B:XY12345678;A1234B:XY12345679-2", 3, true, true, false, {"A1234B:XY12345678", "A1234B:XY12345679-2"}},
        {"a1234b:xy12345678;a1234b:xy12345679-2", 3, true, true, false, {"A1234B:XY12345678", "A1234B:XY12345679-2"}},
        {"A1234B:XY12345678;A1234B:XY12345678", 3, true, true, false, {"A1234B:XY12345678"}},
        {"A1234B:XY12345671;A1234B:XY12345672;A1234B:XY12345673;A1234B:XY12345674", 3, true, false, false, {}},
        {"A1234B:XY123456789", 3, true, false, false, {}},    // 18 characters
        {"A1234B:XY12345678-0", 3, true, false, false, {}},   // no digit 1 to 9 at the end
        {"A1234B:XY12345678+2", 3, true, false, false, {}},   // no "-"
        {"A1234B;XY12345678", 3, true, false, false, {}},     // no ":"
        {"11234B:XY12345678", 3, true, false, false, {}},     // product number with a digit first
        {"A1234B:XY1234A678", 3, true, false, false, {}},     // module number with a letter in place 6
        {"A1234B:XY12345678;bad", 3, true, false, false, {}}, // the first failing token refuses all
    };
    for (const Case& c : cases)
    {
        RemotePartnerList list(c.maxModules, c.autoAllowed);
        EXPECT_EQ(c.accepted, list.check(c.text)) << c.text;
        EXPECT_EQ(c.accepted, list.StringToSet(c.text)) << c.text;
        EXPECT_EQ(c.autoMode, list.isAuto()) << c.text;
        Names names;
        list.getSet(names);
        EXPECT_EQ(c.names, names) << c.text;
    }
}

TEST(RemotePartnerListTest, ARefusedTextOrACheckKeepsTheLastAcceptedList)
{
    RemotePartnerList list(3, true);
    ASSERT_TRUE(list.StringToSet("A1234B:XY12345678"));
    EXPECT_FALSE(list.StringToSet("A1234B:XY12345678;A1234B:XY1234567"));
    EXPECT_TRUE(list.check("AUTO"));
    Names names;
    list.getSet(names);
    EXPECT_EQ(Names{"A1234B:XY12345678"}, names);
    EXPECT_FALSE(list.isAuto());
    ASSERT_TRUE(list.StringToSet("auto"));
    list.getSet(names);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(list.isAuto());
}
}  // namespace
