#include "IntervalTimer.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "ProcessTestSupport.h"
#include "RunnableObject.h"
#include "TickAllowance.h"
#include "TickSignal.h"
#include "TimeBaseInterrupt.h"
#include "TimeOverSignal.h"
#include "TimerClient.h"
#include "TimerServer.h"
#include "TimerService.h"
#include "TraceOS.h"
#include "TraceRegistry.h"
#include "TraceScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{
TEST(TickAllowanceTest, TicksAreQuietWithinTheGrantCountingThoseOnTheirWay)
{
    TickAllowance allowance;
    EXPECT_FALSE(allowance.takeQuietly(true)) << "nothing granted";
    allowance.grant(3);
    EXPECT_TRUE(allowance.takeQuietly(true)) << "the first of the three is on its way";
    EXPECT_TRUE(allowance.takeQuietly(true));
    EXPECT_FALSE(allowance.takeQuietly(true)) << "the fourth can change something";
    for (int i = 0; i < 4; ++i)
        allowance.arrived();
    allowance.grant(3);
    EXPECT_FALSE(allowance.takeQuietly(false)) << "a traced tick wakes the client";
    EXPECT_TRUE(allowance.takeQuietly(true)) << "and is one of the three";
    EXPECT_TRUE(allowance.takeQuietly(true));
    EXPECT_FALSE(allowance.takeQuietly(true));
    for (int i = 0; i < 5; ++i)
        allowance.arrived();  // one more than were on their way: a tick of the client's own
    allowance.grant(2);
    EXPECT_TRUE(allowance.takeQuietly(true));
    allowance.withdraw();
    EXPECT_FALSE(allowance.takeQuietly(true)) << "withdrawn";
    allowance.arrived();
    allowance.arrived();
    allowance.grant(1000);
    for (uint32_t i = 0; i < TickAllowance::MOST_QUIET_TICKS; ++i)
        EXPECT_TRUE(allowance.takeQuietly(true)) << i;
    EXPECT_FALSE(allowance.takeQuietly(true)) << "the most that wait";
}

// The process object that timers expire to: records each expiry (cookie, count, the tick it came on).
class ExpiryRecorder : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (auto* over = signalCast<TimeOverSignal>(signal))
            expiries.emplace_back(over->getCookie(), over->getTimeOverCount(), tick);
        signal->free();
    }
    int tick = 0;
    std::vector<std::tuple<uint32_t, uint32_t, int>> expiries;
};

// What the test does to the timers of both clients after a tick.
struct Step
{
    enum Action
    {
        SET,
        STOP,
        RESUME,
        KILL,
        HOLD,  // the next two ticks are on their way before the client takes them
    };
    int tick;
    Action action;
    uint32_t cookie;
    uint32_t time = 0;
    int32_t repetition = -1;
};

// Whether the clients' schedule lines are traced: while they are, every tick is sent.
class ScheduleTraced
{
public:
    explicit ScheduleTraced(bool on) : scope(TraceRegistry::instance().findScope("TimerClientSchedule")), on(on)
    {
        if (on)
            scope->updateMask(0, BITS);
    }
    ~ScheduleTraced()
    {
        if (on)
            scope->updateMask(BITS, 0);
    }
    ScheduleTraced(const ScheduleTraced&) = delete;
    ScheduleTraced& operator=(const ScheduleTraced&) = delete;

private:
    static constexpr uint32_t BITS = TraceScope::STREAM | TraceScope::LEVEL1;
    TraceScope* scope;
    bool on;
};

// What a client's timers did over the ticks of a run.
struct RunResult
{
    std::vector<std::tuple<uint32_t, uint32_t, int>> expiries;
    int signals = 0;
    size_t timersLeft = 0;
    bool clockedIn = false;
};

// A client of this thread's process whose ticks come from the timer server; the thread takes the beats
// as the server.
class QuietTicksTest : public ::testing::Test
{
protected:
    QuietTicksTest() { server.start(); }
    ~QuietTicksTest() override { EXPECT_TRUE(OSUtil::KillProcess(server.getPid(), OSUtil::WAIT_INFINITE)); }

    // Beats (on this thread, as the server) until the 100 ms service has ticked once more.
    void NextTick()
    {
        const TimerService hundred(100, 3);
        for (;;)
        {
            // The server may still be on its way back to its wait after the beat before.
            ASSERT_TRUE(WaitUntil([&] { return TimerServer::beatInPlace(server.getPid()); }));
            if (hundred.isDue(server.getTickCounter()))
                return;
        }
    }
    // Runs the steps over the ticks with the schedule lines traced or not. The steps of a tick run after
    // the client has taken it, or while it is held.
    RunResult RunSteps(const std::vector<Step>& steps, int ticks, bool traced)
    {
        const ScheduleTraced tracing(traced);
        ExpiryRecorder owner;
        TimerClient client(OSUtil::GetCurrentPid());
        std::map<uint32_t, IntervalTimer*> handles;
        RunResult run;
        int held = 0;
        for (int tick = 0; tick <= ticks; ++tick)
        {
            owner.tick = tick;
            if (tick > 0)
            {
                NextTick();
                if (held > 0)
                    --held;
                while (held == 0)
                {
                    SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT);
                    if (signal == nullptr)
                        break;
                    EXPECT_TRUE(client.consume(signal));
                    ++run.signals;
                }
            }
            for (const Step& step : steps)
            {
                if (step.tick != tick)
                    continue;
                IntervalTimer*& handle = handles[step.cookie];
                switch (step.action)
                {
                case Step::SET:
                    handle = client.setTimer(step.time, step.cookie, step.repetition, &owner, nullptr);
                    break;
                case Step::STOP:
                    client.stopTimer(handle);
                    break;
                case Step::RESUME:
                    client.resumeTimer(handle);
                    break;
                case Step::KILL:
                    client.killTimer(handle);
                    break;
                case Step::HOLD:
                    held = 2;
                    break;
                }
            }
        }
        run.expiries = owner.expiries;
        run.timersLeft = client.getTimerCount();
        run.clockedIn = client.isClockedIn();
        client.killAllTimers();
        while (SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT))
            signal->free();
        return run;
    }

    TimerServer server{"TimerServer", 18, 3000};
};
}  // namespace

// A tick queued quietly is taken in its order: every timer, set, stopped, resumed and killed on the same
// ticks, and with ticks held on their way, expires on the same ticks as when every tick wakes the client.
TEST_F(QuietTicksTest, QuietTicksExpireEveryTimerOnTheTickOfWakingTicks)
{
    const std::vector<Step> steps = {
        {0, Step::SET, 1, 1000},    {0, Step::SET, 2, 700, 3},  {3, Step::SET, 3, 250, 1},
        {12, Step::STOP, 1},        {17, Step::RESUME, 1},      {20, Step::KILL, 2},
        {22, Step::SET, 4, 3000},   {26, Step::HOLD, 0},        {27, Step::SET, 9, 500, 2},
        {31, Step::KILL, 1},        {34, Step::SET, 5, 200, 2}, {38, Step::HOLD, 0},
        {39, Step::STOP, 4},        {45, Step::RESUME, 4},      {47, Step::SET, 6, 50, 3},
        {48, Step::HOLD, 0},        {49, Step::SET, 7, 300, 1}, {52, Step::HOLD, 0},
        {53, Step::SET, 8, 400, 2},
    };
    const RunResult everyTick = RunSteps(steps, 70, true);
    const RunResult spared = RunSteps(steps, 70, false);
    EXPECT_EQ(70, everyTick.signals);
    EXPECT_EQ(70, spared.signals);
    ASSERT_EQ(16u, everyTick.expiries.size()) << testing::PrintToString(everyTick.expiries);
    EXPECT_EQ(everyTick.expiries, spared.expiries);
    EXPECT_EQ(1u, spared.timersLeft);
    EXPECT_EQ(everyTick.timersLeft, spared.timersLeft);
    EXPECT_TRUE(spared.clockedIn);
}

// A stopped timer counts on from where it stopped once resumed, however many quiet ticks came meanwhile.
TEST_F(QuietTicksTest, AResumedTimerCountsOnAfterQuietTicks)
{
    const std::vector<Step> steps = {
        {0, Step::SET, 1, 500}, {2, Step::STOP, 1}, {60, Step::RESUME, 1},
    };
    const RunResult spared = RunSteps(steps, 65, false);
    EXPECT_EQ((std::vector<std::tuple<uint32_t, uint32_t, int>>{{1, 1, 63}}), spared.expiries);
    EXPECT_EQ(65, spared.signals);
}

namespace
{
// The 100 ms ticks that the server has made so far: the beats b with (3 + b) mod 25 = 0.
uint32_t hundredTicks(const TimerServer& server)
{
    return (server.getTickCounter() + 3) / 25;
}

// A process with one long periodic timer on the 100 ms base that records, for each tick it takes, how
// many ticks the server had made for it beyond those it has taken. Its counts are its thread's; the test
// reads them.
class LongTimerProcess : public RunnableObject
{
public:
    explicit LongTimerProcess(const TimerServer& server) : server(server) {}
    void onThreadStart() override { OSUtil::SetTimer(5000, 1, -1, nullptr); }
    int route(SigBase* signal) override
    {
        if (signalCast<TickSignal>(signal) != nullptr)
        {
            const int32_t made = static_cast<int32_t>(hundredTicks(server));
            // The ticks made before the client joined are none of its own.
            if (++taken == 1)
                before = made - 1;
            mostBehind = std::max(mostBehind.load(), made - before - taken);
        }
        return RunnableObject::route(signal);
    }

    const TimerServer& server;
    std::atomic<int32_t> taken{0};
    std::atomic<int32_t> mostBehind{0};
    int32_t before = 0;
};
}  // namespace

// A client whose timer is far from its expiry lets its ticks wait in its queue; while the OS statistics
// record, which count the living ticks, every tick wakes it and is taken as it comes.
TEST(QuietTicksEndToEndTest, TicksWaitQuietlyUnlessTheOSStatisticsRecord)
{
    for (const bool recording : {false, true})
    {
        SCOPED_TRACE(recording ? "recording" : "not recording");
        TraceOS::SetSwitch(recording);
        TimerServer server("TimerServer", 18, 3000);
        server.start();
        TimeBaseInterrupt beat;
        TimeBaseInterrupt::setTargetPid(server.getPid());
        OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
        LongTimerProcess process(server);
        ScopedProcess running(process, "LongTimer");
        ASSERT_TRUE(WaitUntil([&] { return process.taken.load() >= 1; }));
        const uint32_t first = hundredTicks(server);
        ASSERT_TRUE(WaitUntil([&] { return hundredTicks(server) >= first + 12; }));
        if (recording)
        {
            ASSERT_TRUE(WaitUntil([&] { return process.taken.load() >= 12; }));
            EXPECT_LT(process.mostBehind.load(), 10) << "taken as they came";
        }
        else
        {
            // The first tick after the grant may have been on its way before it.
            EXPECT_LE(process.taken.load(), 2);
            EXPECT_TRUE(OSUtil::HasQueuedSignals(running.pid));
        }
        EXPECT_TRUE(OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE));
        EXPECT_TRUE(OSUtil::KillProcess(server.getPid(), OSUtil::WAIT_INFINITE));
    }
    TraceOS::SetSwitch(false);
}
