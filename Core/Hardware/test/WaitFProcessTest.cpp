#include "EventController.h"
#include "HardwareTestSupport.h"
#include "ProcessTestSupport.h"
#include "SyncSignal.h"
#include "WaitFProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// What the wait sent to the event controller: "T247" for a trigger, "E72:0" for an error event.
class ControllerRecorder : public EventController::Sender
{
public:
    ControllerRecorder() { previous = EventController::installSender(this); }
    ~ControllerRecorder() { EventController::installSender(previous); }

    void trigger(int32_t number) override { add("T" + std::to_string(number)); }
    void event(int32_t type, int32_t number, int32_t parameter) override
    {
        add(std::string(1, static_cast<char>(type)) + std::to_string(number) + ":" + std::to_string(parameter));
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::string> taken;
        taken.swap(sent);
        return taken;
    }

private:
    void add(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mutex);
        sent.push_back(text);
    }

    EventController::Sender* previous = nullptr;
    std::mutex mutex;
    std::vector<std::string> sent;
};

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
// that its base never ticks: the test calls tick itself. Completions go to a recording process.
class WaitFProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conditionValue = 0;
        syncSink = sink.pid;
        SyncSignal::setSyncResolver(&resolveToSink);
        core.Run([&] { waitProcess = std::make_unique<WaitFProcess>(&testCondition, 247, 246, 72, true); });
    }
    void TearDown() override
    {
        waitProcess.reset();
        SyncSignal::setSyncResolver(nullptr);
    }

    // Starts the wait as its user does, from a process of the block.
    void Start(int32_t timeout, SyncSignal* completion)
    {
        core.Run([&] { waitProcess->start(timeout, completion); });
    }

    // Ticks n times and answers what went to the controller.
    std::vector<std::string> Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            waitProcess->tick();
        return recorder.Take();
    }
    size_t Completions() { return sinkProcess.ReceivedCount(); }

    ControllerRecorder recorder;
    RecordingProcess sinkProcess;
    ScopedProcess sink{sinkProcess, "WaitFTestSink"};
    TestCore core{"WaitFTestCore", 4};
    std::unique_ptr<WaitFProcess> waitProcess;
};

using Sent = std::vector<std::string>;

TEST_F(WaitFProcessTest, AConditionThatHoldsEndsTheWaitAtTheFirstTickWithDoneTriggerAndCompletion)
{
    conditionValue = 0x101;
    Start(50, new SyncSignal(true, 5, 0));
    EXPECT_TRUE(waitProcess->isArmed());
    EXPECT_EQ(Sent({"T246"}), Ticks(1));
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
    EXPECT_EQ(Sent({"T247"}), Ticks(1));
    EXPECT_EQ(44, waitProcess->remainingTime());
    EXPECT_EQ(Sent(), Ticks(43));
    EXPECT_EQ(0u, Completions());
    EXPECT_EQ(Sent({"E72:0", "T1", "T246"}), Ticks(1)) << "the error, its trigger, then the done trigger";
    EXPECT_TRUE(sinkProcess.WaitForCount(1));
    EXPECT_EQ(0, waitProcess->remainingTime());
}

TEST_F(WaitFProcessTest, AWaitThatEndsBeforeTickSixSendsNoPendingTrigger)
{
    Start(50, nullptr);
    EXPECT_EQ(Sent(), Ticks(4));
    conditionValue = 1;
    EXPECT_EQ(Sent({"T246"}), Ticks(1));
}

TEST_F(WaitFProcessTest, CancelEndsAnArmedWaitOnceAndNothingWhenNoneIsArmed)
{
    waitProcess->cancel();
    EXPECT_EQ(Sent(), recorder.Take());
    Start(50, new SyncSignal(true, 5, 0));
    waitProcess->cancel();
    waitProcess->cancel();
    EXPECT_EQ(Sent({"T246"}), recorder.Take());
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
        waitProcess->cancel();
        recorder.Take();
    }
}

TEST_F(WaitFProcessTest, ASecondStartSendsTheFirstCompletionAtOnceAndKeepsTheTicksWaited)
{
    Start(50, new SyncSignal(true, 5, 0));
    Ticks(10);
    Start(20, new SyncSignal(true, 6, 0));
    EXPECT_TRUE(sinkProcess.WaitForCount(1));
    EXPECT_EQ(10, waitProcess->remainingTime());
    EXPECT_EQ(Sent({"E72:0", "T1", "T246"}), Ticks(10));
    EXPECT_TRUE(sinkProcess.WaitForCount(2));
}
}  // namespace
