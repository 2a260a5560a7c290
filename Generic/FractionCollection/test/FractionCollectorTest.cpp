/*
 * Pins the exact text FractionCollector builds from name, usage, member number, activity and
 * remote service id, and how its usage flags are queried.
 */
#include "FractionCollector.h"

#include <gtest/gtest.h>

namespace
{
TEST(FractionCollectorTest, TheTextNamesTheUsageTheActivityAndTheRemoteServiceOnceSet)
{
    using FC = FractionCollector;
    // The strings fix the spacing too: a slave has two spaces before the member number, a master
    // one. An unclustered collector leaves the number out although it is set to 3.
    const struct
    {
        uint16_t usage;
        int32_t activity;
        const char* text;
    } cases[] = {
        {0, FC::UNKNOWN, "   FC1\n      used as unclustered FC  unknown"},
        {FC::USAGE_MASTER, FC::ACTIVE, "   FC1\n      used as master of FC_Cluster, #3  active"},
        {FC::USAGE_SLAVE | FC::USAGE_RECOVERY, FC::INACTIVE,
         "   FC1\n      used as slave of FC_Cluster,  #3 Recovery-FC  in-active"},
        // Master wins over slave; an activity state other than 0 to 2 adds nothing.
        {FC::USAGE_MASTER | FC::USAGE_SLAVE, 7, "   FC1\n      used as master of FC_Cluster, #3"},
    };
    for (const auto& each : cases)
    {
        FC collector("FC1");
        collector.setMemberNumber(3);
        collector.setUsageFlags(each.usage);
        collector.setActivityState(each.activity);
        EXPECT_EQ(each.text, collector.toString());
    }
}

TEST(FractionCollectorTest, ANewCollectorIsUnknownWithoutRemoteServiceAndTheIdIsShownOnceSet)
{
    FractionCollector collector("Left");
    EXPECT_EQ(FractionCollector::UNKNOWN, collector.getActivityState());
    EXPECT_FALSE(collector.hasUsageFlag(0xFFFF));
    // An id of 0 counts as set, so the RSId line appears.
    collector.setRemoteServiceId(0);
    EXPECT_EQ("   Left\n      used as unclustered FC  unknown\n        RSId: 0", collector.toString());
    collector.setUsageFlags(FractionCollector::USAGE_RECOVERY);
    // One shared bit is enough: recovery is set and master is not, yet the combined query is true.
    EXPECT_TRUE(collector.hasUsageFlag(FractionCollector::USAGE_RECOVERY | FractionCollector::USAGE_MASTER));
    EXPECT_FALSE(collector.hasUsageFlag(FractionCollector::USAGE_SLAVE));
}
}  // namespace
