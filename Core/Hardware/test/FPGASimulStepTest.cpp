#include "FPGASimulDriver.h"
#include "HardwareTestSupport.h"
#include "IndicatorRecorder.h"
#include "InterruptController.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

// The step of the simulated FPGA, called by the test, with a running interrupt controller that counts
// the requests of the sources the step raises.
namespace
{
std::vector<int> requests;  // the sources requested, in order (the test's thread steps)

template <int SOURCE> int record()
{
    requests.push_back(SOURCE);
    return 0;
}

class FPGASimulStepTest : public ::testing::Test
{
protected:
    FPGASimulStepTest()
    {
        requests.clear();
        controller.init();
        (void)InterruptController::installHandler(4, &record<1>, 1);
        (void)InterruptController::installHandler(7, &record<2>, 2);
        (void)InterruptController::installHandler(0, &record<6>, 6);
        (void)InterruptController::installHandler(4, &record<12>, 12);
    }

    // Runs count steps; the sources requested meanwhile.
    std::vector<int> Steps(int count)
    {
        requests.clear();
        for (int step = 0; step < count; ++step)
            fpga.SimulationStep();
        return requests;
    }
    // The steps (1 = the next one) at which the source was requested, over count steps.
    std::vector<int> StepsRequesting(int source, int count)
    {
        std::vector<int> at;
        for (int step = 1; step <= count; ++step)
            for (int requested : Steps(1))
                if (requested == source)
                    at.push_back(step);
        return at;
    }

    InterruptController controller;
    FPGASimulDriver fpga;
};

// Output 2's pulse of 10 ms, enabled before the first step, finishes at the third 4-ms step; output 5's
// of 9 ms, enabled at the second, at the fourth: each sets its finished flag and raises source 12. A
// pulse whose interrupt stays enabled finishes once.
TEST_F(FPGASimulStepTest, AnEnabledPulseFinishesAfterItsDurationAndRaisesSourceTwelve)
{
    fpga.SetRegister32(0x40020058, 10);
    fpga.SetRegister32(0x40020064, 9);
    fpga.SetRegister32(0x4002007C, 0x04);
    EXPECT_EQ(std::vector<int>{}, Steps(1));
    fpga.SetRegister32(0x4002007C, 0x24);
    EXPECT_EQ(std::vector<int>{}, Steps(1));
    EXPECT_EQ(std::vector<int>{12}, Steps(1));
    EXPECT_EQ(0x04u, fpga.GetRegister32(0x40020078));
    EXPECT_EQ(std::vector<int>{12}, Steps(1));
    EXPECT_EQ(0x24u, fpga.GetRegister32(0x40020078));
    fpga.SetRegister32(0x40020078, 0);
    EXPECT_EQ(std::vector<int>{}, StepsRequesting(12, 10));
    EXPECT_EQ(0u, fpga.GetRegister32(0x40020078));
}

// An input's edge flag raises source 12 at every step while its edge interrupt is enabled and the flag
// is not cleared; a flag whose interrupt is off raises nothing.
TEST_F(FPGASimulStepTest, AnEnabledEdgeFlagRaisesSourceTwelveUntilItIsCleared)
{
    fpga.SetRegister32(0x40020048, 0x0800);
    EXPECT_EQ(std::vector<int>{}, Steps(1));
    fpga.SetRegister32(0x40020044, 0x0808);
    EXPECT_EQ(std::vector<int>{12}, Steps(1));
    EXPECT_EQ(std::vector<int>{12}, Steps(1));
    fpga.SetRegister32(0x40020048, 0);
    EXPECT_EQ(std::vector<int>{}, Steps(1));
}

TEST_F(FPGASimulStepTest, FanReadBacksArePercentOfTheirDriveValues)
{
    fpga.SetRegister(0x40000064, 32768);
    fpga.SetRegister(0x40000066, 65535);
    Steps(1);
    EXPECT_EQ(50u, fpga.GetRegister16(0x40000068));
    EXPECT_EQ(100u, fpga.GetRegister16(0x4000006A));
}

TEST_F(FPGASimulStepTest, TheConverterStartBitRaisesSourceTwoOnceAndIsCleared)
{
    fpga.OrToRegister32(0x4000007A, 1);
    EXPECT_EQ(std::vector<int>{2}, Steps(1));
    EXPECT_EQ(2u, fpga.GetRegister32(0x4000007A));
    EXPECT_EQ(std::vector<int>{}, Steps(1));
}

TEST_F(FPGASimulStepTest, ThePeriodicInterruptComesOnTheThirteenthStepThenEveryTwelfth)
{
    EXPECT_EQ((std::vector<int>{13, 25, 37}), StepsRequesting(6, 40));
    // A limit of 3 written by the firmware: every fourth step.
    fpga.SetRegister32(0x4002002C, 0x3);
    EXPECT_EQ((std::vector<int>{4, 7, 10}), StepsRequesting(6, 10));
}

// Channel 0 started with 3 at the first step: its status bit goes at once and comes back at the third
// 11-step boundary (step 33), each change with a request of source 1.
TEST_F(FPGASimulStepTest, AOneShotChannelClearsItsBitAndSetsItAgainAtTheNthBoundary)
{
    fpga.SetRegister(0x40020090, 3);
    EXPECT_EQ(std::vector<int>{1}, Steps(1));
    EXPECT_EQ(0u, fpga.GetRegister16(0x40020090));
    EXPECT_EQ(0x1Fu, fpga.GetRegister16(0x40020088));
    EXPECT_EQ(0x1Fu, fpga.GetRegister16(0x40020084));
    EXPECT_EQ(std::vector<int>{32}, StepsRequesting(1, 40));
    EXPECT_EQ(0x3Fu, fpga.GetRegister16(0x40020088));
    EXPECT_EQ(0x3Fu, fpga.GetRegister16(0x40020084));
}

TEST_F(FPGASimulStepTest, ChannelsStartedTogetherFireInTheirOrderAndOthersKeepTheirBits)
{
    fpga.SetRegister(0x40020098, 1);  // channel 3
    fpga.SetRegister(0x40020094, 1);  // channel 1
    fpga.SetRegister(0x4002009C, 0xFFFF);  // channel 2: -1 is no start
    EXPECT_EQ(std::vector<int>{1}, Steps(1));
    EXPECT_EQ(0x2Bu, fpga.GetRegister16(0x40020088));
    EXPECT_EQ(0xFFFFu, fpga.GetRegister16(0x4002009C));
    EXPECT_EQ((std::vector<int>{10, 10}), StepsRequesting(1, 21));
    EXPECT_EQ(0x3Fu, fpga.GetRegister16(0x40020084));
}

TEST_F(FPGASimulStepTest, AChangedSeenStatusOrAnUpdateRequestRaisesSourceOneAndRestoresTheStatus)
{
    fpga.SetRegister(0x40020084, 0x3D);
    EXPECT_EQ(std::vector<int>{1}, Steps(1));
    EXPECT_EQ(0x3Fu, fpga.GetRegister16(0x40020084));
    fpga.SetRegister(0x4002008C, 1);
    EXPECT_EQ(std::vector<int>{1}, Steps(1));
    EXPECT_EQ(0u, fpga.GetRegister16(0x4002008C));
    EXPECT_EQ(std::vector<int>{}, Steps(1));
}

// The lamp is bits 0 and 1 of its register: each change is one report of indicator 7, none without one.
TEST_F(FPGASimulStepTest, TheLampReportsEachChangeOfItsTwoBitsOnce)
{
    IndicatorRecorder indicators;
    struct Case
    {
        uint32_t lamp;
        std::vector<int32_t> reports;  // all reports so far
    };
    const Case cases[] = {
        {0x0, {}}, {0x1, {1}}, {0x3, {1, 2}}, {0x7, {1, 2}}, {0x2, {1, 2, 3}}, {0xFFFFFFF0, {1, 2, 3, 0}},
    };
    for (const Case& each : cases)
    {
        fpga.SetRegister32(0x40020038, each.lamp);
        Steps(2);
        EXPECT_EQ(each.reports, IndicatorRecorder::PostsOf(HostIndicator::STATUS_PICTURE)) << std::hex << each.lamp;
    }
}

std::atomic<int> timerInterrupts{0};

int countTimerInterrupt()
{
    ++timerInterrupts;
    return 0;
}

// In a core the driver's start runs the step every 4 ms on "FPGASimulTimer". The core starts its
// interrupt controller later than its FPGA: the periodic interrupts requested before are dropped without
// a panic, and those after reach their handler.
TEST(FPGASimulTimerTest, TheStartedDriverStepsOnItsTimerAndInterruptsWaitForTheController)
{
    PanicRecorder panics;
    TestCore core("FPGATimerCore", 2);
    core.Run([] { CoreConfiguration::Current()->SetInterruptsOpen(true); });
    InterruptController controller;
    std::unique_ptr<FPGASimulDriver> fpga;
    core.Run([&] {
        fpga = std::make_unique<FPGASimulDriver>();
        fpga->SetRegister(0x40000064, 65535);
        EXPECT_EQ(1, fpga->DriverInit());
    });
    EXPECT_TRUE(WaitUntil([&] { return fpga->GetRegister16(0x40000068) == 100; }));
    // The counter of the periodic interrupt reaches its limit and starts again: source 6 was requested.
    EXPECT_TRUE(WaitUntil([&] { return (fpga->GetRegister32(0x4002002C) >> 8) >= 10; }));
    EXPECT_TRUE(WaitUntil([&] { return (fpga->GetRegister32(0x4002002C) >> 8) <= 2; }));
    EXPECT_TRUE(panics.Texts().empty());
    timerInterrupts = 0;
    core.Run([&] {
        controller.init();
        EXPECT_EQ(1, InterruptController::installHandler(0, &countTimerInterrupt, 6));
    });
    EXPECT_TRUE(WaitUntil([&] { return timerInterrupts >= 2; }));
    core.Run([&] { fpga.reset(); });
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
