#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "EventController.h"
#include "InitSignal.h"
#include "ProcessTestSupport.h"
#include "SyncSignal.h"
#include "VerifySignal.h"
#include "WaitFProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// What the wait sent: the triggers the controller handled, and the events that reached the event target.
struct Sent
{
    std::vector<int32_t> triggers;
    std::vector<std::string> events;
    bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& sent, std::ostream* out)
{
    *out << ::testing::PrintToString(sent.triggers) << " " << ::testing::PrintToString(sent.events);
}

std::atomic<int32_t> conditionValue{0};
std::atomic<int32_t> syncSink{0};

int32_t testCondition()
{
    return conditionValue;
}

int32_t resolveToSink(SyncSignal&)
{
    return syncSink;
}

// A wait process in the user's form (247, 246, 72, unit flag) in a core whose interrupts stay closed, so
// that its base never ticks: the test calls tick itself, from a process of the core. The core has a real
// event controller; completions go to a recording process.
class WaitFProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conditionValue = 0;
        syncSink = sink.pid;
        SyncSignal::setSyncResolver(&resolveToSink);
        core.runPhases(EventController::PHASE_PREPARE);
        core.run([&] { waitProcess = std::make_unique<WaitFProcess>(&testCondition, 247, 246, 72, true); });
    }
    void TearDown() override
    {
        waitProcess.reset();
        core.run([&] { configuration.reset(); });
        SyncSignal::setSyncResolver(nullptr);
    }

    // Starts the wait as its user does, from a process of the block.
    void Start(int32_t timeout, SyncSignal* completion)
    {
        core.run([&] { waitProcess->start(timeout, completion); });
    }

    // Cancels the wait as its user does, from a process of the block.
    void Cancel()
    {
        core.run([&] { waitProcess->cancel(); });
    }

    // Ticks n times and answers what went to the controller.
    Sent Ticks(int n)
    {
        core.run([&] {
            for (int i = 0; i < n; ++i)
                waitProcess->tick();
        });
        return Taken();
    }
    // The triggers and the events sent since the last call, each stream in the order it was sent.
    Sent Taken() { return {core.takeTriggers(), core.events().Take()}; }
    size_t Completions() { return sinkProcess.ReceivedCount(); }

    RecordingProcess sinkProcess;
    ScopedProcess sink{sinkProcess, "WaitFTestSink"};
    std::unique_ptr<CoreConfiguration> configuration;
    ControllerBlock core{"WaitFTestCore", [&](InitSignal&) {
                             configuration = std::make_unique<CoreConfiguration>("WaitFTestCore");
                             configuration->SetType(4);
                         }};
    std::unique_ptr<WaitFProcess> waitProcess;
};



TEST_F(WaitFProcessTest, AConditionThatHoldsEndsTheWaitAtTheFirstTickWithDoneTriggerAndCompletion)
{
    conditionValue = 0x101;
    Start(50, new SyncSignal(true, 5, 0));
    EXPECT_TRUE(waitProcess->isArmed());
    EXPECT_EQ((Sent{{246}, {}}), Ticks(1));
    EXPECT_FALSE(waitProcess->isArmed());
    EXPECT_TRUE(sinkProcess.WaitForCount(1));
    EXPECT_EQ(Sent(), Ticks(3)) << "an ended wait does nothing more";
}

TEST_F(WaitFProcessTest, AConditionIsJudgedByItsLowestByteOnly)
{
    conditionValue = 0x100;
    Start(50, nullptr);
    EXPECT_EQ(Sent(), Ticks(2));
    EXPECT_TRUE(waitProcess->isArmed());
}

TEST_F(WaitFProcessTest, AWaitThatNeverHoldsSendsThePendingTriggerAtTickSixAndTheErrorAtItsTimeOut)
{
    Start(50, new SyncSignal(true, 5, 0));
    EXPECT_EQ(Sent(), Ticks(5));
    EXPECT_EQ((Sent{{247}, {}}), Ticks(1));
    EXPECT_EQ(44, waitProcess->remainingTime());
    EXPECT_EQ(Sent(), Ticks(43));
    EXPECT_EQ(0u, Completions());
    EXPECT_EQ((Sent{{1, 246}, {"E72,0"}}), Ticks(1)) << "the error; its trigger, then the done trigger";
    EXPECT_TRUE(sinkProcess.WaitForCount(1));
    EXPECT_EQ(0, waitProcess->remainingTime());
}

TEST_F(WaitFProcessTest, AWaitThatEndsBeforeTickSixSendsNoPendingTrigger)
{
    Start(50, nullptr);
    EXPECT_EQ(Sent(), Ticks(4));
    conditionValue = 1;
    EXPECT_EQ((Sent{{246}, {}}), Ticks(1));
}

TEST_F(WaitFProcessTest, CancelEndsAnArmedWaitOnceAndNothingWhenNoneIsArmed)
{
    Cancel();
    EXPECT_EQ(Sent(), Taken());
    Start(50, new SyncSignal(true, 5, 0));
    Cancel();
    Cancel();
    EXPECT_EQ((Sent{{246}, {}}), Taken());
    EXPECT_TRUE(sinkProcess.WaitForCount(1));
    EXPECT_EQ(1u, Completions());
}

TEST_F(WaitFProcessTest, ATimeOutOfZeroOrLessMeansNone)
{
    for (int32_t timeout : {0, -5, WaitFProcess::DEFAULT_TIMEOUT})
    {
        SCOPED_TRACE(timeout);
        Start(timeout, nullptr);
        EXPECT_EQ(WaitFProcess::NO_TIMEOUT, waitProcess->remainingTime());
        Ticks(100);
        EXPECT_TRUE(waitProcess->isArmed());
        Cancel();
        Taken();
    }
}

TEST_F(WaitFProcessTest, ASecondStartSendsTheFirstCompletionAtOnceAndKeepsTheTicksWaited)
{
    Start(50, new SyncSignal(true, 5, 0));
    Ticks(10);
    Start(20, new SyncSignal(true, 6, 0));
    EXPECT_TRUE(sinkProcess.WaitForCount(1));
    EXPECT_EQ(10, waitProcess->remainingTime());
    EXPECT_EQ((Sent{{1, 246}, {"E72,0"}}), Ticks(10));
    EXPECT_TRUE(sinkProcess.WaitForCount(2));
}

// The ticks (of 1 to 30) on which the condition was asked, with a check divider.
TEST_F(WaitFProcessTest, WithACheckDividerTheConditionIsAskedOnEveryNthTickOnly)
{
    static std::vector<int> asked;
    static int tickNumber = 0;
    asked.clear();
    tickNumber = 0;
    core.run([&] {
        waitProcess = std::make_unique<WaitFProcess>(
            [] {
                asked.push_back(tickNumber);
                return 0;
            },
            0, 0, 0, true);
        waitProcess->setCheckDivider(0);  // ignored
        waitProcess->setCheckDivider(10);
        waitProcess->start(50, nullptr);
        for (tickNumber = 1; tickNumber <= 30; ++tickNumber)
            waitProcess->tick();
    });
    EXPECT_EQ((std::vector<int>{10, 20, 30}), asked);
}

TEST_F(WaitFProcessTest, TheVerifyFormSendsItsCookieToTheTargetWhereTheConditionWouldBeChecked)
{
    RecordingProcess targetProcess;
    ScopedProcess target{targetProcess, "WaitFVerifyTarget"};
    std::vector<int32_t> cookies;
    std::mutex cookiesMutex;
    targetProcess.onSignal = [&](SigBase* signal) {
        if (auto* verify = signalCast<VerifySignal>(signal))
        {
            std::lock_guard<std::mutex> lock(cookiesMutex);
            cookies.push_back(verify->getCookie());
        }
        signal->free();
    };
    core.run([&] {
        waitProcess = std::make_unique<WaitFProcess>(target.pid, 77, 0, 246, 0, true);
        waitProcess->setCheckDivider(2);
        waitProcess->start(0, nullptr);
        for (int i = 0; i < 5; ++i)
            waitProcess->tick();
    });
    EXPECT_TRUE(targetProcess.WaitForCount(2));
    {
        std::lock_guard<std::mutex> lock(cookiesMutex);
        EXPECT_EQ((std::vector<int32_t>{77, 77}), cookies);
    }
    EXPECT_TRUE(waitProcess->isArmed()) << "only the target ends the wait";
    Cancel();
    EXPECT_EQ((Sent{{246}, {}}), Taken());
}

TEST_F(WaitFProcessTest, APausedWaitCountsNoTicksAndANewTimeOutCountsFromTheTicksWaited)
{
    Start(50, nullptr);
    Ticks(10);
    core.run([&] { waitProcess->pause(); });
    Ticks(10);
    EXPECT_EQ(10, waitProcess->elapsedTime());
    core.run([&] { waitProcess->resume(); });
    Ticks(2);
    EXPECT_EQ(12, waitProcess->elapsedTime());
    core.run([&] { waitProcess->setTimeout(20); });
    EXPECT_EQ(8, waitProcess->remainingTime());
    EXPECT_EQ((Sent{{1, 246}, {"E72,0"}}), Ticks(8));
    EXPECT_EQ(0, waitProcess->elapsedTime());
}

// Time-outs in units of 6 ticks: one too long to count in ticks has none instead of a negative count.
TEST_F(WaitFProcessTest, ATimeOutBeyondTheTickCountMeansNone)
{
    struct Case
    {
        int32_t units;
        int32_t remaining;
    };
    const Case cases[] = {
        {10, 10},
        {357913941, 357913941},                       // 2147483646 ticks still count
        {357913942, WaitFProcess::NO_TIMEOUT / 6},    // would overflow
        {2147483647, WaitFProcess::NO_TIMEOUT / 6},
    };
    core.run([&] { waitProcess = std::make_unique<WaitFProcess>(&testCondition, 0, 0, 0, false); });
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.units);
        Start(each.units, nullptr);
        EXPECT_EQ(each.remaining, waitProcess->remainingTime());
        Cancel();
    }
}
}  // namespace
