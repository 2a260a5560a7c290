#include "PID.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Step
{
    int32_t error;
    int32_t output;
};

void Steps(PID& controller, const std::vector<Step>& steps, bool incremental = false)
{
    for (size_t at = 0; at < steps.size(); ++at)
    {
        int32_t p = 0;
        int32_t i = 0;
        int32_t d = 0;
        const int32_t output = incremental ? controller.updateIncremental(steps[at].error)
                                           : controller.update(steps[at].error, p, i, d);
        EXPECT_EQ(steps[at].output, output) << "step " << at;
    }
}

TEST(PIDTest, AStepAveragesItsSamplesTruncatingTowardZero)
{
    PID averaged(1, 0, 0, -1000, 1000, 3);
    Steps(averaged, {{1, 0}, {2, 0}, {4, 2}, {-1, 2}, {-1, 2}, {-2, -1}});
    for (const uint32_t n : {0u, 1u})
    {
        PID every(1, 0, 0, -1000, 1000, n);
        Steps(every, {{5, 5}, {-7, -7}});
    }
}

TEST(PIDTest, TheIntegralIsHeldByTheLimitsAndResetWhenTheOutputSaturates)
{
    PID withoutIntegral(2, 0, 1, -1000, 1000, 1);
    int32_t p = 0;
    int32_t i = 0;
    int32_t d = 0;
    EXPECT_EQ(30, withoutIntegral.update(10, p, i, d));
    EXPECT_EQ((std::vector<int32_t>{20, 0, 10}), (std::vector<int32_t>{p, i, d}));
    EXPECT_EQ(0, withoutIntegral.getIntegral());

    PID saturating(1, 1, 0, -100, 100, 1);
    EXPECT_EQ(100, saturating.update(1000, p, i, d));
    EXPECT_EQ(0, saturating.getIntegral());
    // The opposite error starts from an integral of 0, not from a wound-up one.
    EXPECT_EQ(-20, saturating.update(-10, p, i, d));
    EXPECT_EQ(-10, saturating.getIntegral());
    Steps(saturating, {{20, 30}, {0, 10}});
}

TEST(PIDTest, AResultBeyond32BitsIsHeldAtTheLimitWithItsSign)
{
    const struct
    {
        int32_t kp;
        int32_t error;
        int32_t output;
    } cases[] = {{3, 1000000000, 100}, {3, -1000000000, -100}, {2147483647, 2147483647, 100}, {-2147483647, 2147483647, -100}};
    for (const auto& each : cases)
    {
        PID controller(each.kp, 0, 0, -100, 100, 1);
        int32_t p = 0;
        int32_t i = 0;
        int32_t d = 0;
        EXPECT_EQ(each.output, controller.update(each.error, p, i, d)) << each.kp << " x " << each.error;
    }
}

TEST(PIDTest, TheIncrementalFormAddsItsChangeFromTheLastThreeErrors)
{
    PID controller(0, 0, 0, -1000, 1000, 1);
    controller.setIncrementalGains(2, 1, 1);
    EXPECT_EQ(4, controller.getQ0());
    EXPECT_EQ(-4, controller.getQ1());
    EXPECT_EQ(1, controller.getQ2());
    // 4e - 4e1 + e2 each step.
    Steps(controller, {{10, 40}, {10, 40}, {0, 10}, {0, 20}, {500, 1000}, {-500, -1000}}, true);
    // Sums beyond 32 bits wrap without harm and the output stays within its limits.
    PID wide(0, 0, 0, -1000, 1000, 1);
    wide.setIncrementalGains(2147483647, 2147483647, 0);
    const int32_t output = wide.updateIncremental(2147483647);
    EXPECT_GE(output, -1000);
    EXPECT_LE(output, 1000);
}
}  // namespace
