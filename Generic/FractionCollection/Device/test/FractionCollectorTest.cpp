/*
 * Checks the record of one cluster member: how its usage flags and activity are turned into the
 * dump text, and how flags are added, cleared and queried as single bits.
 */
#include "FractionCollector.h"

#include <gtest/gtest.h>

#include <string>

TEST(FractionCollectorTest, TheDumpNamesTheRoleTheRecoveryUseAndTheActivity)
{
    struct Case
    {
        uint16_t flags;
        int32_t activity;
        std::string text;
    };
    // The master flag wins when both roles are set, and the number 3 is printed only for a
    // clustered member. The recovery remark is added after the role.
    const Case cases[] = {
        {0, FractionCollector::UNKNOWN, "   M:S\n      used as unclustered FC  unknown"},
        {FractionCollector::CLUSTER_MASTER | FractionCollector::CLUSTER_SLAVE, FractionCollector::ACTIVE,
         "   M:S\n      used as master of FC_Cluster, #3  active"},
        {FractionCollector::CLUSTER_SLAVE | FractionCollector::RECOVERY_FC, FractionCollector::INACTIVE,
         "   M:S\n      used as slave of FC_Cluster,  #3 Recovery-FC  in-active"},
    };
    for (const Case& entry : cases)
    {
        FractionCollector member("M:S", 3, entry.flags, 7);
        member.setActivity(entry.activity);
        EXPECT_EQ(entry.text, member.toString());
    }
}

TEST(FractionCollectorTest, FlagsAreAddedAndClearedBitByBitAndANewRecordIsOfUnknownActivity)
{
    FractionCollector member("", 0, 0, 0);
    EXPECT_EQ(FractionCollector::UNKNOWN, member.getActivity());
    member.addUsageFlag(FractionCollector::RECOVERY_FC);
    member.addUsageFlag(FractionCollector::CLUSTER_SLAVE);
    // The two flags together make 0x5, so adding the second kept the first.
    EXPECT_EQ(0x5, member.getUsageFlags());
    // One matching bit is enough: the master flag is not set, yet the query with both is true.
    EXPECT_TRUE(member.hasUsageFlag(FractionCollector::RECOVERY_FC | FractionCollector::CLUSTER_MASTER));
    member.clearUsageFlag(FractionCollector::RECOVERY_FC);
    EXPECT_EQ(FractionCollector::CLUSTER_SLAVE, member.getUsageFlags());
    EXPECT_FALSE(member.hasUsageFlag(FractionCollector::RECOVERY_FC));
}
