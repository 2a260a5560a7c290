#include "HardwareTestSupport.h"
#include "OSUtilBlock.h"
#include "TraceSignalProbe.h"

#include <gtest/gtest.h>

namespace
{
TEST(TraceSignalProbeTest, PointsAreNamedByPrefixAndNameNumberedInOrderAndGoWithTheirVariable)
{
    const int32_t block = OSUtil::CreateBlock("TraceSignalProbeTest", 0, "", true);
    int32_t position = 17;
    int32_t status = 3;
    RunInBlock(block, [&] {
        TraceSignalProbe* probe = TraceSignalProbe::instance();
        probe->addInt32TracePoint("Axis1", "ActPos", &position);
        probe->addInt32TracePoint("Axis1", "StatusReg", &status);
        TraceSignalProbe::TracePointInt32 point{};
        ASSERT_TRUE(probe->findTracePoint("Axis1StatusReg", point));
        EXPECT_EQ(1, point.index);
        EXPECT_EQ(3, *point.address);
        position = 18;
        ASSERT_TRUE(probe->findTracePoint("Axis1ActPos", point));
        EXPECT_EQ(18, *point.address);

        probe->removeTracePoints(&position);
        EXPECT_FALSE(probe->findTracePoint("Axis1ActPos", point));
        probe->addInt32TracePoint("Axis2", "ActPos", &position);
        ASSERT_TRUE(probe->findTracePoint("Axis2ActPos", point));
        EXPECT_EQ(2, point.index);
        TraceSignalProbe::destroyInstance();
        EXPECT_FALSE(TraceSignalProbe::instance()->findTracePoint("Axis2ActPos", point));
        TraceSignalProbe::destroyInstance();
    });
    OSUtil::KillBlock(block);
}
}  // namespace
