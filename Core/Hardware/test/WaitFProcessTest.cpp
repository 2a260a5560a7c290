#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "EventController.h"
#include "InitSignal.h"
#include "ProcessTestSupport.h"
#include "SyncSignal.h"
#include "WaitFProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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
}  // namespace
