/*
 * Checks the counter through what a diagnostic receiver and the trace server get from it, and the
 * range helper through its bounds. The counting cases each use a fresh receiver and counter, so no
 * remainder passes between them. The trace test switches the scope on in its own block and off
 * again before it compares.
 */
#include "DiagCounter.h"
#include "DiagTestReceiver.h"
#include "DistanceDiagCounter.h"
#include "OSUtilProcessInfo.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <cmath>
#include <string>
#include <vector>

namespace
{
TEST(DistanceDiagCounterTest, WholeCentimetresAreCountedAndTheRestIsKept)
{
    const struct
    {
        std::vector<float> updates;
        int32_t counted;
        float remainder;
    } cases[] = {
        {{4.0F, 4.0F}, 0, 8.0F},
        {{4.0F, 4.0F, 4.0F}, 1, 2.0F},
        {{10.0F}, 0, 10.0F},   // counted only beyond 10 mm
        {{19.6F}, 2, 0.0F},    // 19.6 / 10 + 0.05 rounds up, the negative rest is dropped
        {{19.4F}, 1, 9.4F},
        {{35.0F}, 3, 5.0F},
        {{8.0F, -3.0F}, 0, 5.0F},
        {{15.0F, -20.0F}, 1, -15.0F},  // never counted back
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(each.updates));
        // Made before the counter, so it is there for the first update and, destroyed in reverse
        // order, outlives the counter.
        DiagTestReceiver diag(OSUtil::GetCurrentBlock());
        DistanceDiagCounter counter("YMOVE_DIST", 2);
        for (const float mm : each.updates)
            counter.update(mm);
        EXPECT_EQ(each.counted, diag.counter("YMOVE_DIST").total);
        // Float subtraction leaves 19.4 - 10 only close to 9.4, hence the tolerance.
        EXPECT_NEAR(each.remainder, counter.remainder(), 1e-5);
        EXPECT_EQ("YMOVE_DIST", counter.diagCounter().getName());
        EXPECT_EQ(2, diag.counter("YMOVE_DIST").kind);
    }
}

TEST(DistanceDiagCounterTest, AnUpdateTracesTheDistanceTheCountAndTheRemainder)
{
    TraceServerFixture server;
    TraceTestBlock block("DistanceCounterTrace");
    block.Run([] { TraceServer::ExecuteCommand("set DistanceDiagCounter stream level 1"); });
    const std::vector<std::string> lines = block.RunAndCollect([] {
        DistanceDiagCounter counter("ZMOVE", 0);
        // Both distances are exact in binary, so their texts are too. Together they make 19.75 mm:
        // 1.975 + 0.05 cuts to 2 cm, and the rest of -0.25 becomes 0.
        counter.update(4.5F);
        counter.update(15.25F);
    });
    // Switched off before the checks, because a failing ASSERT leaves the test at once.
    block.Run([] { TraceServer::ExecuteCommand("clear DistanceDiagCounter all"); });
    const std::vector<std::string> expected = {
        "Update 'ZMOVE' distance counter by 4.5 mm", "... remainder 4.5 mm",
        "Update 'ZMOVE' distance counter by 15.25 mm", "... inc by 2 cm (19.75 mm)", "... remainder 0 mm",
    };
    // The loop indexes both lists, so unequal sizes must stop the test here.
    ASSERT_EQ(expected.size(), lines.size()) << ::testing::PrintToString(lines);
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_TRUE(lines[index].ends_with(expected[index])) << lines[index];
}

TEST(DistanceDiagCounterTest, ExtendRangeReplacesABoundOnlyForAPointStrictlyBeyondIt)
{
    // Inverted bounds: any ordinary first point lies beyond both and sets them.
    double minA = std::numeric_limits<double>::max();
    double maxA = std::numeric_limits<double>::lowest();
    double minB = minA;
    double maxB = maxA;
    extendRange(minA, maxA, minB, maxB, {2.0, -3.0});
    EXPECT_EQ(2.0, minA);
    EXPECT_EQ(2.0, maxA);
    EXPECT_EQ(-3.0, minB);
    EXPECT_EQ(-3.0, maxB);
    extendRange(minA, maxA, minB, maxB, {5.0, -7.0});
    EXPECT_EQ(2.0, minA);
    EXPECT_EQ(5.0, maxA);
    EXPECT_EQ(-7.0, minB);
    EXPECT_EQ(-3.0, maxB);
    // A point inside or on the bounds changes nothing; a negative zero on a zero bound is not beyond it.
    double zeroMin = 0.0;
    double zeroMax = 0.0;
    // -0.0 compares equal to 0.0, so only signbit can show whether the bound was replaced; -5 lies
    // between -7 and -3.
    extendRange(zeroMin, zeroMax, minB, maxB, {-0.0, -5.0});
    EXPECT_FALSE(std::signbit(zeroMin));
    EXPECT_FALSE(std::signbit(zeroMax));
    EXPECT_EQ(-7.0, minB);
    EXPECT_EQ(-3.0, maxB);
}
}  // namespace
