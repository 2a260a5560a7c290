#include "Clock.h"
#include "FunctionProcess.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "TimeBaseInterrupt.h"
#include "TraceOS.h"
#include "TraceOSArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// A target that never takes its fast-semaphore counts, like a timer server that is blocked: every beat
// raises its backlog by one.
class BlockedTargetTest : public ::testing::Test
{
protected:
    BlockedTargetTest() { OSUtil::SetFastSem(0, target.pid); }
    ~BlockedTargetTest() override
    {
        EXPECT_TRUE(OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE));
    }

    RecordingProcess targetOwner;
    ScopedProcess target{targetOwner, "BlockedTarget"};
    TimeBaseInterrupt beat;
};

// The backlogs reported for targetPid among the last errors of the OS log, in ascending order.
std::vector<uint32_t> BacklogReports(uint32_t targetPid)
{
    std::vector<uint32_t> backlogs;
    for (const TraceOSArea::Error& error : TraceOSArea::Actual().lastErrors)
    {
        if (error.code == TimeBaseInterrupt::BACKLOG_ERROR_CODE && error.extra1 == targetPid)
            backlogs.push_back(error.extra2);
    }
    std::sort(backlogs.begin(), backlogs.end());
    return backlogs;
}
}  // namespace

TEST_F(BlockedTargetTest, BeatsBeforeTheTargetIsSetChangeNothing)
{
    const int32_t tbi = TimeBaseInterrupt::getOwnPid();
    // The maximum lives as long as the program: earlier beats of the same program may have raised it.
    const int maximumBefore = TimeBaseInterrupt::getBacklogMaximum();
    ASSERT_GT(tbi, 0);
    EXPECT_EQ("TBI", OSUtil::GetProcessName(tbi));
    EXPECT_EQ(OSUtil::ProcessKind::PERIODIC_INTERRUPT, OSUtil::GetProcessKind(tbi));
    EXPECT_EQ(-1, TimeBaseInterrupt::getTargetPid());
    OSUtil::StartProcess(tbi);
    ASSERT_TRUE(WaitUntil([] { return TimeBaseInterrupt::getBoundInstance() != nullptr; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, OSUtil::GetFastSemValue(target.pid));
    EXPECT_EQ(maximumBefore, TimeBaseInterrupt::getBacklogMaximum());
}

TEST_F(BlockedTargetTest, GrowingBacklogIsReportedOnceAtTenAndFifty)
{
    TraceOS::Reset(false);
    ASSERT_EQ(10, TimeBaseInterrupt::getReportThreshold());
    ASSERT_LT(TimeBaseInterrupt::getBacklogMaximum(), 10);
    const int32_t tbi = TimeBaseInterrupt::getOwnPid();
    TraceOS::SetSwitch(true);
    TimeBaseInterrupt::setTargetPid(target.pid);
    const uint64_t start = Clock::MonotonicCounter();
    OSUtil::StartProcess(tbi);

    ASSERT_TRUE(WaitUntil([&] { return OSUtil::GetFastSemValue(target.pid) >= 11; }));
    EXPECT_EQ(50, TimeBaseInterrupt::getReportThreshold());
    ASSERT_TRUE(WaitUntil([&] { return OSUtil::GetFastSemValue(target.pid) >= 51; }));
    EXPECT_EQ(100, TimeBaseInterrupt::getReportThreshold());

    // The beat is never ahead of its 4 ms schedule: n counts take at least (n - 1) x 4 ms.
    const int counts = OSUtil::GetFastSemValue(target.pid);
    const uint64_t elapsedMs = (Clock::MonotonicCounter() - start) / 1000000;
    EXPECT_GE(elapsedMs + 1, static_cast<uint64_t>(counts - 1) * TimeBaseInterrupt::PERIOD_MS);

    // A backlog that falls and rises to 10 again is not reported a second time.
    OSUtil::SetFastSem(0, target.pid);
    ASSERT_TRUE(WaitUntil([&] { return OSUtil::GetFastSemValue(target.pid) >= 12; }));
    ASSERT_TRUE(OSUtil::KillProcess(tbi, OSUtil::WAIT_INFINITE));
    TraceOS::SetSwitch(false);
    EXPECT_EQ(100, TimeBaseInterrupt::getReportThreshold());
    EXPECT_GE(TimeBaseInterrupt::getBacklogMaximum(), 51);
    EXPECT_EQ((std::vector<uint32_t>{10, 50}), BacklogReports(static_cast<uint32_t>(target.pid)));
}

TEST_F(BlockedTargetTest, KillUnbindsTheObjectAndEndsTheBeat)
{
    const int32_t tbi = TimeBaseInterrupt::getOwnPid();
    TimeBaseInterrupt::setTargetPid(target.pid);
    const int probesAlive = ProbeSig::alive;
    OSUtil::StartProcess(tbi);
    ASSERT_TRUE(WaitUntil([&] { return OSUtil::GetFastSemValue(target.pid) >= 2; }));
    OSUtil::Send(new ProbeSig(1), tbi);  // freed unread
    ASSERT_TRUE(OSUtil::KillProcess(tbi, OSUtil::WAIT_INFINITE));
    EXPECT_EQ(nullptr, TimeBaseInterrupt::getBoundInstance());
    EXPECT_FALSE(beat.running);
    const int counts = OSUtil::GetFastSemValue(target.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    EXPECT_EQ(counts, OSUtil::GetFastSemValue(target.pid));
    EXPECT_EQ(probesAlive, ProbeSig::alive.load());
}

// A target that stalls for longer than the semaphore holds (1000 beats): the releases beyond the maximum
// are refused and not counted, so after the stall the mirrored backlog is exactly what the semaphore
// holds and falls to 0 when the target has worked it off.
TEST(FastSemaphoreStallTest, TheBacklogNeverCountsMoreThanTheSemaphoreHolds)
{
    std::atomic<bool> ready{false};
    std::atomic<bool> stalled{true};
    std::atomic<int> afterDrain{-1};
    std::atomic<int> afterOneMore{-1};
    std::atomic<bool> oneMoreSent{false};
    FunctionProcess target("StalledTarget", [&] {
        const int32_t self = OSUtil::GetCurrentPid();
        OSUtil::SetFastSem(0, self);
        ready = true;
        while (stalled.load())
            OSUtil::Delay(1);
        OSUtil::WaitFastSem(1000, nullptr);
        afterDrain = OSUtil::GetFastSemValue(self);
        while (!oneMoreSent.load())
            OSUtil::Delay(1);
        OSUtil::WaitFastSem(1, nullptr);
        afterOneMore = OSUtil::GetFastSemValue(self);
    });
    ASSERT_TRUE(WaitUntil([&] { return ready.load(); }));
    for (int beat = 0; beat < 1200; ++beat)
        OSUtil::SignalFastSem(target.Pid());
    EXPECT_EQ(1000, OSUtil::GetFastSemValue(target.Pid()));
    stalled = false;
    ASSERT_TRUE(WaitUntil([&] { return afterDrain.load() != -1; }));
    EXPECT_EQ(0, afterDrain.load());
    OSUtil::SignalFastSem(target.Pid());
    oneMoreSent = true;
    ASSERT_TRUE(WaitUntil([&] { return target.Finished(); }));
    EXPECT_EQ(0, afterOneMore.load());
}
