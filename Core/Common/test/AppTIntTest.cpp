#include "AbortSignal.h"
#include "AppInt.h"
#include "AppTInt.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "IntControlSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "SigProcessCtrl.h"
#include "TIntControlSignal.h"
#include "TickSchedule.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
TEST(TickScheduleTest, ALateTickIsCaughtUpWithoutSleepingAndThenThePeriodReturns)
{
    struct Step
    {
        uint32_t now;
        bool wait;
    };
    // A 100 ms process whose first tick takes 350 ms; the second case runs over the clock's wrap.
    for (uint32_t start : {0u, 0xFFFFFF00u})
    {
        SCOPED_TRACE(start);
        TickSchedule schedule(100);
        const Step steps[] = {{0, true}, {450, false}, {451, false}, {452, false}, {453, true}, {553, true}};
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.now);
            EXPECT_EQ(step.wait, schedule.tickAt(start + step.now));
        }
    }
}

TEST(TickScheduleTest, TheSleepLastsUntilTheNextTickIsDueSoThatLatenessDoesNotAddUp)
{
    struct Step
    {
        uint32_t tickAt;    // when the tick starts
        uint32_t sleepAt;   // when the loop is about to sleep after it
        uint32_t sleepFor;  // how long it sleeps
    };
    // A 100 ms process whose ticks start a little late and take a little time; the second case runs over
    // the clock's wrap. Its ticks stay due at 100, 200, 300, ...; the one that ends after its successor is
    // due sleeps not at all.
    for (uint32_t start : {0u, 0xFFFFFFC0u})
    {
        SCOPED_TRACE(start);
        TickSchedule schedule(100);
        EXPECT_EQ(100u, schedule.sleepBeforeNext(start));
        const Step steps[] = {{100, 101, 99}, {201, 203, 97}, {300, 300, 100}, {402, 530, 0}, {530, 531, 69}};
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.tickAt);
            (void)schedule.tickAt(start + step.tickAt);
            EXPECT_EQ(step.sleepFor, schedule.sleepBeforeNext(start + step.sleepAt));
        }
    }
}

TEST(TickScheduleTest, ARestartedScheduleStartsAgainWithoutCatchingUp)
{
    TickSchedule schedule(100);
    EXPECT_TRUE(schedule.tickAt(0));
    schedule.restart();
    // Long after its last tick the schedule sleeps a period, as after its first one.
    EXPECT_TRUE(schedule.tickAt(5000));
    EXPECT_TRUE(schedule.tickAt(5100));
}

TEST(TickScheduleTest, AScheduleThatRestsKeepsTheTimesOfItsTicks)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> ticks;  // the ticks before the rest
        uint32_t restAt;
        uint32_t resumeAt;
        uint32_t sleepFor;  // how long the loop sleeps at resumeAt before its next tick
    };
    // A 100 ms process; each case also runs over the clock's wrap.
    const Case cases[] = {
        {"ticks at 0 and 100, rest from 200, a signal at 1234: the next tick at 1300", {0, 100}, 200, 1234, 66},
        {"a late tick at 130 is due at 100, the next at 1300", {0, 130}, 200, 1234, 66},
        {"a signal right on a tick time: the next one a period later", {0}, 100, 700, 100},
        {"a signal before the rest's first period is over", {0}, 100, 150, 50},
        {"no tick before the rest: its times count from the rest", {}, 40, 1000, 40},
    };
    for (const Case& each : cases)
        for (uint32_t start : {0u, 0xFFFFFF00u})
        {
            SCOPED_TRACE(each.name);
            SCOPED_TRACE(start);
            TickSchedule schedule(100);
            for (uint32_t tick : each.ticks)
                (void)schedule.tickAt(start + tick);
            schedule.rest(start + each.restAt);
            schedule.resume(start + each.resumeAt);
            EXPECT_EQ(each.sleepFor, schedule.sleepBeforeNext(start + each.resumeAt));
            // The tick after the rest goes on at the period.
            const uint32_t next = each.resumeAt + each.sleepFor;
            EXPECT_TRUE(schedule.tickAt(start + next));
            EXPECT_EQ(100u, schedule.sleepBeforeNext(start + next));
        }
}

// A periodic process that counts its ticks and notes the ProbeSig values it is given; it rests while
// the test says so.
class CountingTicker : public AppTInt
{
public:
    explicit CountingTicker(uint32_t periodMs) : AppTInt("TestTicker", periodMs, 8000, 0) {}
    ~CountingTicker() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void tick() override { ++ticks; }
    void serviceInterrupt() override { ++served; }
    bool resting() const override { return rest; }
    bool keepsTickTimesWhileResting() const override { return keepTimes; }
    void sigHandler(SigBase* signal) override
    {
        if (auto* probe = signalCast<ProbeSig>(signal))
        {
            ticksAtProbe = ticks.load();
            probes = probe->value;
            signal->free();
            return;
        }
        AppTInt::sigHandler(signal);
    }

    std::atomic<int> ticks{0};
    std::atomic<int> ticksAtProbe{0};
    std::atomic<int> probes{0};
    std::atomic<int> served{0};
    std::atomic<bool> rest{false};
    std::atomic<bool> keepTimes{false};
};

// An interrupt-service process that counts the counts it serves.
class CountingInterrupt : public AppInt
{
public:
    CountingInterrupt() : AppInt("TestInterrupt", 0xFFFF, 3, 8000, 0) {}
    ~CountingInterrupt() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void serviceInterrupt() override { ++served; }
    void sigHandler(SigBase* signal) override
    {
        ++handled;
        AppInt::sigHandler(signal);
    }

    std::atomic<int> served{0};
    std::atomic<int> handled{0};
};

// A block with a core configuration, in which the test's processes are made.
class TickProcessTest : public ::testing::Test
{
protected:
    TickProcessTest() : block(OSUtil::CreateBlock("TickTestBlock", 0, "", true))
    {
        InBlock([&] { core = std::make_unique<CoreConfiguration>("TickTestCore"); });
    }
    ~TickProcessTest() override
    {
        ticker.reset();
        interrupt.reset();
        if (initSignal != nullptr)
            initSignal->free();
        core.reset();
        OSUtil::KillBlock(block);
    }

    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("TickTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    // A started ticker (of 4 ms unless given), registered with the init signal of the block.
    void MakeTicker(bool interruptsOpen, uint32_t periodMs = 4)
    {
        InBlock([&] {
            core->SetInterruptsOpen(interruptsOpen);
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            ticker = std::make_unique<CountingTicker>(periodMs);
            AppProcess::SetInitSignal(nullptr);
            ticker->Start();
        });
    }
    // Gives the ticker a probe and waits until it has handled it; answers its tick count then.
    int Probe()
    {
        const int value = ++probeCount;
        OSUtil::Send(new ProbeSig(value), ticker->GetPid());
        EXPECT_TRUE(WaitUntil([&] { return ticker->probes == value; }));
        return ticker->ticksAtProbe;
    }
    void ExpectRestUntilSignal();
    bool Gone(int32_t pid)
    {
        return WaitUntil([&] { return OSUtil::GetProcessKind(pid) == OSUtil::ProcessKind::UNKNOWN; });
    }

    int32_t block;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<CountingTicker> ticker;
    std::unique_ptr<CountingInterrupt> interrupt;
    int probeCount = 0;
};

TEST_F(TickProcessTest, ATickerHandlesSignalsButTicksOnlyOnceTheCoreHasOpenedItsInterrupts)
{
    MakeTicker(false);
    EXPECT_EQ(AppIntProcessBase::STATE_PREPARED, ticker->getState());
    EXPECT_TRUE(core->UsesInterrupts());
    EXPECT_EQ(0, Probe());
    EXPECT_EQ(0, Probe());
    EXPECT_EQ(0, ticker->ticks);
    InBlock([&] { runInitPhase(4, initSignal); });
    EXPECT_TRUE(core->InterruptsOpen());
    EXPECT_EQ(AppIntProcessBase::STATE_RUNNING, ticker->getState());
    EXPECT_TRUE(WaitUntil([&] { return ticker->ticks >= 3; }));
}

// A ticker whose thread was started without preparing it (not through Start or getPid) runs no loop:
// the phases that open the interrupts and end the ticks leave it as it is, and its end does not wait
// for a loop.
TEST_F(TickProcessTest, ATickerWhoseLoopNeverRanStaysOutOfTheRunningStateAndEndsOnTerminate)
{
    InBlock([&] {
        core->SetInterruptsOpen(false);
        initSignal = new InitSignal(block, 0);
        AppProcess::SetInitSignal(initSignal);
        ticker = std::make_unique<CountingTicker>(4);
        AppProcess::SetInitSignal(nullptr);
        OSUtil::StartProcess(ticker->GetPid());
    });
    EXPECT_EQ(0, Probe());
    EXPECT_EQ(AppIntProcessBase::STATE_LOOP_ENDED, ticker->getState());
    InBlock([&] { runInitPhase(4, initSignal); });
    EXPECT_EQ(0, Probe());
    ASSERT_EQ(AppIntProcessBase::STATE_LOOP_ENDED, ticker->getState()) << "no loop runs";
    DeInitSignal* deinitSignal = nullptr;
    InBlock([&] {
        deinitSignal = new DeInitSignal(block, 0);
        deinitSignal->copyPids(initSignal);
        runDeInitPhase(3, deinitSignal);
    });
    deinitSignal->free();
    EXPECT_EQ(0, Probe());
    ASSERT_EQ(AppIntProcessBase::STATE_LOOP_ENDED, ticker->getState()) << "no loop ends its ticks";
    ticker->terminate();
    EXPECT_EQ(AppIntProcessBase::STATE_TERMINATED, ticker->getState());
    EXPECT_EQ(0, ticker->ticks);
}

TEST_F(TickProcessTest, BeforeAndAfterItsTicksATickerHandlesSignalsAndPhasesAndEndsOnTerminate)
{
    // A period far longer than the test: only the signals, and terminate, end the ticker's waits.
    MakeTicker(false, 600000);
    EXPECT_EQ(0, Probe());
    DeInitSignal* deinitSignal = nullptr;
    InBlock([&] {
        deinitSignal = new DeInitSignal(block, 0);
        deinitSignal->copyPids(initSignal);
        runDeInitPhase(3, deinitSignal);
    });
    EXPECT_EQ(AppIntProcessBase::STATE_DEINIT, ticker->getState());
    const int stopped = Probe();
    InBlock([&] { runDeInitPhase(4, deinitSignal); });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stopped, Probe());
    deinitSignal->free();
    ticker->terminate();
    EXPECT_EQ(AppIntProcessBase::STATE_TERMINATED, ticker->getState());
}

TEST_F(TickProcessTest, StopEndsTheTicksWhileSignalsAreStillHandledAndStartResumesThem)
{
    MakeTicker(true);
    EXPECT_EQ(AppIntProcessBase::STATE_RUNNING, ticker->getState());
    EXPECT_TRUE(WaitUntil([&] { return ticker->ticks >= 2; }));
    ticker->Stop();
    // A tick that ran while Stop was called has ended before the next signal is handled.
    const int stopped = Probe();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stopped, Probe());
    ticker->Start();
    EXPECT_TRUE(WaitUntil([&] { return ticker->ticks > stopped; }));
}

TEST_F(TickProcessTest, ARestingTickerHandlesSignalsWithoutTickingUntilItsRestEnds)
{
    MakeTicker(true);
    EXPECT_TRUE(WaitUntil([&] { return ticker->ticks >= 2; }));
    ExpectRestUntilSignal();
}

TEST_F(TickProcessTest, ATickerThatKeepsItsTickTimesRestsTheSameWayAndTicksAgainAfterItsRest)
{
    MakeTicker(true);
    ticker->keepTimes = true;
    EXPECT_TRUE(WaitUntil([&] { return ticker->ticks >= 2; }));
    ExpectRestUntilSignal();
}

// The ticker rests: it takes signals and ticks not; after its rest it ticks again; a resting ticker
// ends as promptly as a ticking one.
void TickProcessTest::ExpectRestUntilSignal()
{
    ticker->rest = true;
    // A tick that ran while the rest began has ended before the next signal is handled.
    const int rested = Probe();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rested, Probe());
    // The rest ends with the next signal.
    ticker->rest = false;
    Probe();
    EXPECT_TRUE(WaitUntil([&] { return ticker->ticks > rested; }));
    // A resting ticker ends as promptly as a ticking one.
    ticker->rest = true;
    Probe();
    ticker->terminate();
    EXPECT_EQ(AppIntProcessBase::STATE_TERMINATED, ticker->getState());
}

TEST_F(TickProcessTest, ARestingTickerServesFastCountsWithoutASignalAndStillRests)
{
    MakeTicker(true);
    EXPECT_TRUE(WaitUntil([&] { return ticker->ticks >= 2; }));
    ticker->rest = true;
    const int rested = Probe();
    OSUtil::SignalFastSem(ticker->GetPid());
    OSUtil::SignalFastSem(ticker->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return ticker->served == 2; }));
    EXPECT_EQ(rested, Probe());
    ticker->terminate();
    EXPECT_EQ(AppIntProcessBase::STATE_TERMINATED, ticker->getState());
}

TEST_F(TickProcessTest, TerminateReturnsOnceTheLoopHasEndedAndTheProcessIsGone)
{
    MakeTicker(true);
    EXPECT_TRUE(WaitUntil([&] { return ticker->ticks >= 1; }));
    const int32_t pid = ticker->GetPid();
    ticker->terminate();
    EXPECT_EQ(AppIntProcessBase::STATE_TERMINATED, ticker->getState());
    EXPECT_EQ(OSUtil::ProcessKind::UNKNOWN, OSUtil::GetProcessKind(pid));
}

TEST_F(TickProcessTest, AnEndThatTheTickerHandlesItselfEndsItWithoutWaitingForItself)
{
    const std::function<SigBase*()> ends[] = {
        [] {
            auto* kill = new SigProcessCtrl();
            kill->setCommand(SigProcessCtrl::COMMAND_KILL);
            return static_cast<SigBase*>(kill);
        },
        [] { return static_cast<SigBase*>(new TIntControlSignal(0, 0)); },
    };
    for (const auto& end : ends)
    {
        MakeTicker(true);
        EXPECT_TRUE(WaitUntil([&] { return ticker->ticks >= 1; }));
        const int32_t pid = ticker->GetPid();
        OSUtil::Send(end(), pid);
        EXPECT_TRUE(Gone(pid));
        EXPECT_EQ(AppIntProcessBase::STATE_LOOP_ENDED, ticker->getState());
        ticker.reset();
        initSignal->free();
        initSignal = nullptr;
    }
}

TEST_F(TickProcessTest, WithAbortCountingTheAbortBeginsAreCountedUntilTheAbortIsDone)
{
    MakeTicker(true);
    EXPECT_FALSE(ticker->isAbortCounting());
    ticker->setAbortCounting();
    OSUtil::Send(new AbortBegin(), ticker->GetPid());
    OSUtil::Send(new AbortBegin(), ticker->GetPid());
    Probe();
    EXPECT_EQ(2, ticker->getAbortCount());
    OSUtil::Send(new AbortDone(), ticker->GetPid());
    Probe();
    EXPECT_EQ(0, ticker->getAbortCount());
}

TEST_F(TickProcessTest, AnInterruptProcessServesEveryFastSemaphoreCount)
{
    InBlock([&] {
        core->SetInterruptsOpen(true);
        interrupt = std::make_unique<CountingInterrupt>();
        interrupt->Start();
    });
    EXPECT_EQ(AppIntProcessBase::STATE_RUNNING, interrupt->getState());
    EXPECT_EQ(0xFFFF, interrupt->getValue());
    EXPECT_EQ(3, interrupt->getIndex());
    // The process makes its fast semaphore when its thread starts; counts given before are lost. A
    // handled signal shows that it has.
    OSUtil::Send(new ProbeSig(0), interrupt->GetPid());
    ASSERT_TRUE(WaitUntil([&] { return interrupt->handled == 1; }));
    OSUtil::SignalFastSem(interrupt->GetPid());
    OSUtil::SignalFastSem(interrupt->GetPid());
    // A signal wakes the loop's receive, after which it serves the counts.
    OSUtil::Send(new ProbeSig(1), interrupt->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return interrupt->served == 2; }));
    OSUtil::Send(new IntControlSignal(1, 2), interrupt->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return interrupt->getState() == AppIntProcessBase::STATE_LOOP_ENDED; }));
}
}  // namespace
