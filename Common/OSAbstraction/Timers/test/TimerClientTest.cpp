/*
 * Follows a tick to an expired timer: a TickSignal handed to a TimerClient counts down its running
 * timers, and one that is due sends a TimeOverSignal to its consumer or, without one, to the
 * sigHandler of the process object. In the TimerClientTest fixture this happens synchronously on
 * the test's thread, so results are checked right after Tick returns. The end-to-end, forwarding
 * and kill tests run real processes and synchronise through atomics and WaitUntil. A TimerServer
 * object holds the clients' registrations even where its process is not started. Finished and
 * killed timers are only marked and go at the next tick, which several expected counts rely on.
 */
#include "IntervalTimer.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ProcessTestSupport.h"
#include "RunnableObject.h"
#include "SigConsumer.h"
#include "TickSignal.h"
#include "TimeBaseInterrupt.h"
#include "TimeOverSignal.h"
#include "TimerClient.h"
#include "TimerHook.h"
#include "TimerServer.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceOS.h"
#include "TraceRegistry.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// The process object that timers expire to: records the cookies of the TimeOverSignals its handler gets
// (with the tick on which they came) and frees them; a test may add its own handling.
class TimerOwner : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (auto* over = signalCast<TimeOverSignal>(signal))
        {
            // The guard ends with this block, before onExpiry runs: the mutex is not recursive, so
            // a hook that called Expiries() while it was held would deadlock.
            std::lock_guard<std::mutex> guard(mutex);
            expiries.push_back({over->getCookie(), over->getTimeOverCount(), tick});
        }
        // Runs before the free below, so the hook may still read the signal but must not free it.
        if (onExpiry)
            onExpiry(signal);
        signal->free();
    }

    struct Expiry
    {
        uint32_t cookie;
        uint32_t count;
        int tick;
        bool operator==(const Expiry&) const = default;
    };

    // Returns a copy made under the lock, so the caller can iterate while further expiries are
    // recorded.
    std::vector<Expiry> Expiries()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return expiries;
    }
    std::vector<int> ExpiryTicks()
    {
        std::vector<int> ticks;
        for (const Expiry& expiry : Expiries())
            ticks.push_back(expiry.tick);
        return ticks;
    }

    // Optional; an empty function is skipped. It runs inside the tick that made the timer expire,
    // which lets a test kill or set timers in the middle of a tick.
    std::function<void(SigBase*)> onExpiry;
    // Advanced by the test before it hands over a tick, so the first tick is 1 and an expiry
    // carries the number of the tick that caused it.
    int tick = 0;

private:
    std::mutex mutex;
    std::vector<Expiry> expiries;
};

// A consumer of TimeOverSignals inside the owner process.
class ExpiryConsumer : public SigConsumer
{
public:
    // Returning true tells the sender that the signal is taken, and with it the duty to free it;
    // the owner's sigHandler then does not see this expiry.
    bool consume(SigBase* signal) override
    {
        ++taken;
        signal->free();
        return true;
    }
    int taken = 0;
};

// A timer server (its process not started: the test hands the ticks to the client itself) and a
// client owned by the calling thread.
class TimerClientTest : public ::testing::Test
{
protected:
    // Hands n ticks to the client, as its process's route does for each TickSignal.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // Counted before consume, because the expiry handler runs inside that call and stamps
            // the expiry with this number.
            ++owner.tick;
            // A consumed tick belongs to the client, so nothing is freed here. A failed assertion
            // leaves only this helper, not the calling test.
            ASSERT_TRUE(client.consume(new TickSignal()));
        }
    }
    // With no consumer given, the expiry goes to the owner's sigHandler.
    IntervalTimer* Set(uint32_t time, uint32_t cookie, int32_t repetition, SigConsumer* consumer = nullptr)
    {
        return client.setTimer(time, cookie, repetition, &owner, consumer);
    }
    // The number of registrations listed by the service of timeBase in the server's state text.
    std::string ServiceHeader(int timeBase)
    {
        std::string state = server.toString();
        // The opening parenthesis and the text before it keep the bases apart: the header searched
        // for 20 ms does not match the line of the 200 ms service.
        std::string header = "--- " + std::to_string(timeBase) + " ms service (";
        size_t at = state.find(header);
        // Gives the whole header line, such as "--- 100 ms service (1) ---", or an empty string if
        // the server lists no such service.
        return at == std::string::npos ? "" : state.substr(at, state.find('\n', at) - at);
    }

    // The order of these members matters: they are destroyed in reverse, so the client kills its
    // timers and clocks out while the owner and the server still exist.
    TimerServer server{"TimerServer", 18, 3000};
    TimerOwner owner;
    TimerClient client{OSUtil::GetCurrentPid()};
};
} // namespace

// The interval is the time divided by the time base, rounded down but at least one tick: 250 ms on
// 100 gives 2 ticks, 50 ms on 100 gives 1, and 60 ms on 20 gives 3.
TEST_F(TimerClientTest, ExpiresEveryIntervalOverTimeBaseTicks)
{
    struct Case
    {
        int32_t timeBase;
        uint32_t time;
        std::vector<int> expiryTicks;  // within the first 6 ticks
    };
    const Case cases[] = {
        {100, 250, {2, 4, 6}}, {100, 50, {1, 2, 3, 4, 5, 6}}, {20, 60, {3, 6}}, {20, 100, {5}}, {100, 100, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& test : cases)
    {
        // Each case gets its own owner and client, so tick numbers start from 0 again and no timer
        // of an earlier case is left. The owner comes first so that it outlives the client's
        // timers.
        TimerOwner caseOwner;
        TimerClient caseClient(OSUtil::GetCurrentPid());
        // Set before the first timer, while the client is still clocked out, so the timer's tick
        // count is derived from this base.
        caseClient.setTimeBase(test.timeBase);
        caseClient.setTimer(test.time, 7, -1, &caseOwner, nullptr);
        for (int i = 0; i < 6; ++i)
        {
            ++caseOwner.tick;
            caseClient.consume(new TickSignal());
        }
        EXPECT_EQ(test.expiryTicks, caseOwner.ExpiryTicks()) << test.time << " ms on " << test.timeBase;
    }
}

// 200 ms on the 100 ms base is 2 ticks, so 4 ticks bring two expiries. The handle in the signal is
// the one setTimer returned, and the count starts at 1.
TEST_F(TimerClientTest, TimeOverSignalCarriesCookieHandleTimeAndCount)
{
    IntervalTimer* handle = Set(200, 0xC0FFEE, -1);
    std::vector<std::tuple<uint32_t, IntervalTimer*, uint32_t, uint32_t>> seen;
    owner.onExpiry = [&](SigBase* signal) {
        auto* over = signalCast<TimeOverSignal>(signal);
        seen.emplace_back(over->getCookie(), over->getTimer(), over->getTime(), over->getTimeOverCount());
    };
    Tick(4);
    EXPECT_EQ((std::vector<std::tuple<uint32_t, IntervalTimer*, uint32_t, uint32_t>>{
                  {0xC0FFEE, handle, 200, 1}, {0xC0FFEE, handle, 200, 2}}),
              seen);
}

// The one-shot expires on tick 1 but stays in the client, marked and stopped, until tick 2 removes
// it. Only then is the client without timers, and it clocks out in that same tick.
TEST_F(TimerClientTest, OneShotIsRemovedByTheNextTickWhichClocksOut)
{
    IntervalTimer* handle = Set(100, 1, 1);
    EXPECT_TRUE(client.isClockedIn());
    Tick();
    EXPECT_EQ(1u, owner.Expiries().size());
    // The handle may still be read here because removal waits for the next tick; after that tick
    // it must not be dereferenced.
    EXPECT_TRUE(handle->isKillMe());
    EXPECT_FALSE(handle->isRunning());
    EXPECT_EQ(1u, client.getTimerCount());
    Tick();
    EXPECT_EQ(0u, client.getTimerCount());
    EXPECT_FALSE(client.isClockedIn());
    EXPECT_EQ("--- 100 ms service (0) ---", ServiceHeader(100));
    Tick(3);
    EXPECT_EQ(1u, owner.Expiries().size());
}

// killTimer only marks the timer. It still counts as one, and the client stays registered, until
// the next tick clears it away.
TEST_F(TimerClientTest, KillingTheLastTimerClocksOutAtTheNextTick)
{
    IntervalTimer* handle = Set(300, 1, -1);
    client.killTimer(handle);
    EXPECT_TRUE(client.isClockedIn());
    EXPECT_EQ(1u, client.getTimerCount());
    Tick();
    EXPECT_FALSE(client.isClockedIn());
    EXPECT_EQ(0u, client.getTimerCount());
    EXPECT_TRUE(owner.Expiries().empty());
}

// 500 ms is 5 ticks, of which 2 pass before the stop and leave 3. The 10 ticks while stopped do
// not count, so the expiry falls on tick 2 + 10 + 3 = 15.
TEST_F(TimerClientTest, StopAndResumeKeepTheRemainingCount)
{
    IntervalTimer* handle = Set(500, 1, -1);
    Tick(2);
    EXPECT_EQ(3u, handle->getNow());
    client.stopTimer(handle);
    Tick(10);
    EXPECT_TRUE(owner.Expiries().empty());
    // A stopped timer is still a timer, so the client stays clocked in and goes on getting ticks.
    EXPECT_TRUE(client.isClockedIn());
    client.resumeTimer(handle);
    Tick(2);
    EXPECT_TRUE(owner.Expiries().empty());
    Tick();
    EXPECT_EQ(std::vector<int>{15}, owner.ExpiryTicks());
}

// A kill is final: resuming a marked timer does not start it again. Repetition 0 yields a valid
// handle to a timer that is already marked, and one tick removes both without an expiry.
TEST_F(TimerClientTest, KilledTimerCannotBeResumedAndRepetitionZeroNeverRuns)
{
    IntervalTimer* killed = Set(100, 1, -1);
    client.killTimer(killed);
    client.resumeTimer(killed);
    EXPECT_FALSE(killed->isRunning());
    IntervalTimer* never = Set(100, 2, 0);
    EXPECT_NE(nullptr, never);
    EXPECT_FALSE(never->isRunning());
    EXPECT_TRUE(never->isKillMe());
    Tick();
    EXPECT_EQ(0u, client.getTimerCount());
    EXPECT_TRUE(owner.Expiries().empty());
}

// With -1 this timer would expire on each of the 4 ticks; -5 is not taken as endless and gives a
// single expiry.
TEST_F(TimerClientTest, OtherNegativeRepetitionExpiresOnce)
{
    Set(100, 1, -5);
    Tick(4);
    EXPECT_EQ(1u, owner.Expiries().size());
}

TEST_F(TimerClientTest, UnknownNullAndExpiredHandlesAreIgnored)
{
    IntervalTimer* oneShot = Set(100, 1, 1);
    IntervalTimer* periodic = Set(200, 2, -1);
    Tick(2);  // the one-shot expired and was removed
    ASSERT_EQ(1u, client.getTimerCount());
    int unrelated = 0;
    // Three handles that name no timer of this client: one already removed, null, and the address
    // of a plain int. The calls must do nothing with them, so a handle has to be recognised before
    // it is read through.
    for (IntervalTimer* handle : {oneShot, static_cast<IntervalTimer*>(nullptr),
                                  reinterpret_cast<IntervalTimer*>(&unrelated)})
    {
        client.killTimer(handle);
        client.stopTimer(handle);
        client.resumeTimer(handle);
    }
    EXPECT_TRUE(periodic->isRunning());
    Tick(2);
    // Tick 1 is the one-shot; ticks 2 and 4 are the periodic timer, whose rhythm the ignored calls
    // did not disturb.
    EXPECT_EQ((std::vector<int>{1, 2, 4}), owner.ExpiryTicks());
}

// The handler changes the client's timers while the client is working through them. The second
// timer, set during tick 1 with 2 ticks to run, expires on ticks 3 and 5, which gives the cookies
// 1, 2, 2.
TEST_F(TimerClientTest, ExpiryHandlerMayKillAndSetTimersOfTheSameClient)
{
    IntervalTimer* first = Set(100, 1, -1);
    IntervalTimer* second = nullptr;
    owner.onExpiry = [&](SigBase* signal) {
        auto* over = signalCast<TimeOverSignal>(signal);
        if (over->getCookie() == 1)
        {
            client.killTimer(over->getTimer());
            second = Set(200, 2, -1);
        }
    };
    Tick();
    ASSERT_NE(nullptr, second);
    // Still readable after its own expiry and kill, since the tick that removes it has not come
    // yet.
    EXPECT_TRUE(first->isKillMe());
    Tick(4);
    EXPECT_EQ(1u, client.getTimerCount());
    std::vector<uint32_t> cookies;
    for (const auto& expiry : owner.Expiries())
        cookies.push_back(expiry.cookie);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 2}), cookies);
}

TEST_F(TimerClientTest, TimersSetByAnExpiryHandlerCountTheirTimeFromTheNextTick)
{
    // Several, so that the map sorts some of them after the expiring timer.
    constexpr int SET_IN_HANDLER = 8;
    Set(100, 1, 1);
    owner.onExpiry = [&](SigBase* signal) {
        // Only the first timer's expiry sets new ones; without this check each of the eight
        // expiries would set eight more.
        if (signalCast<TimeOverSignal>(signal)->getCookie() == 1)
            for (int each = 0; each < SET_IN_HANDLER; ++each)
                Set(100, 2, 1);
    };
    Tick();
    EXPECT_EQ((std::vector<int>{1}), owner.ExpiryTicks()) << "none of them takes the tick that set it";
    Tick();
    // One expiry on tick 1, then all eight new timers on tick 2, one full 100 ms interval after
    // they were set.
    EXPECT_EQ((std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2, 2}), owner.ExpiryTicks());
}

TEST_F(TimerClientTest, ConsumerTakesTheExpiryAndADestroyedConsumerLeavesItToTheProcess)
{
    auto consumer = std::make_unique<ExpiryConsumer>();
    Set(100, 1, -1, consumer.get());
    Tick();
    EXPECT_EQ(1, consumer->taken);
    EXPECT_TRUE(owner.Expiries().empty());
    // The timer itself lives on. Its next expiry must not reach the destroyed consumer and falls
    // back to the process object.
    consumer.reset();
    Tick();
    EXPECT_EQ(std::vector<int>{2}, owner.ExpiryTicks());
}

// For a signal that is not a tick, consume returns false and ownership stays with the caller, who
// frees it. A tick is taken even while the client is clocked out, as the assertion in Tick
// demands.
TEST_F(TimerClientTest, ConsumeLeavesOtherSignalsAndClockedOutTicksChangeNothing)
{
    auto* other = new ProbeSig(1);
    EXPECT_FALSE(client.consume(other));
    other->free();
    Tick(3);
    EXPECT_EQ(0u, client.getTimerCount());
    EXPECT_FALSE(client.isClockedIn());
}

TEST_F(TimerClientTest, TextsShowTheStateOfClientAndTimer)
{
    // The texts show the PID in hexadecimal without prefix or padding; 16 characters are ample for
    // 32 bits, which need at most 8 digits and the terminator.
    const std::string pid = [] {
        char text[16];
        std::snprintf(text, sizeof text, "%x", static_cast<uint32_t>(OSUtil::GetCurrentPid()));
        return std::string(text);
    }();
    const std::string name = OSUtil::GetProcessName(OSUtil::GetCurrentPid());
    // Before its first timer the client shows -1 as its time base; setting one clocks it in on the
    // 100 ms base.
    EXPECT_EQ("# of timers=0, I'm STOPPED, time base=-1, belongs to '" + name + "', PID=" + pid, client.toString());
    ExpiryConsumer consumer;
    IntervalTimer* handle = Set(250, 77, 3, &consumer);
    EXPECT_EQ("# of timers=1, I'm STARTED, time base=100, belongs to '" + name + "', PID=" + pid, client.toString());
    char expected[512];
    // 250 ms on the 100 ms base appears as ticks=2, and now, the count still to go, starts at the
    // same value. The handle is printed in decimal, the other pointers in hexadecimal.
    std::snprintf(expected, sizeof expected,
                  "IntervalTimer[%ju] time=250, cookie=77, cosumer=0x%jx, process=0x%jx, PID=%s <RUNNING, "
                  "repetition=3, time-over-count=0, now=2, ticks=2>",
                  static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(handle)),
                  static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(&consumer)),
                  static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(&owner)), pid.c_str());
    EXPECT_EQ(expected, handle->toString());
    client.killTimer(handle);
    EXPECT_NE(std::string::npos, handle->toString().find(" <STOPPED and KILL_ME, repetition=3"));
}

// One client is registered with at most one service: the change takes it out of the 100 ms list
// and enters it in the 20 ms list, and clocking out then empties that one too.
TEST_F(TimerClientTest, ChangingTheTimeBaseWhileClockedInMovesTheRegistration)
{
    Set(100, 1, -1);
    EXPECT_EQ("--- 100 ms service (1) ---", ServiceHeader(100));
    client.setTimeBase(20);
    EXPECT_EQ(20, client.getTimeBase());
    EXPECT_TRUE(client.isClockedIn());
    EXPECT_EQ("--- 100 ms service (0) ---", ServiceHeader(100));
    EXPECT_EQ("--- 20 ms service (1) ---", ServiceHeader(20));
    client.clockOut();
    EXPECT_EQ("--- 20 ms service (0) ---", ServiceHeader(20));
    EXPECT_EQ("--- 100 ms service (0) ---", ServiceHeader(100));
}

// The old registration is given up although the new one fails, so the client ends up with none.
// That failure causes the single panic, which the recorder catches so that the test can go on.
TEST_F(TimerClientTest, MovingToAnUnknownTimeBaseLeavesTheOldServiceAndClocksOut)
{
    PanicRecorder panics;
    Set(100, 1, -1);
    client.setTimeBase(30);
    EXPECT_FALSE(client.isClockedIn());
    EXPECT_EQ("--- 100 ms service (0) ---", ServiceHeader(100));
    EXPECT_EQ(1u, panics.Texts().size());
    // Back on a known base, the next timer clocks in again, and only there.
    client.setTimeBase(200);
    EXPECT_FALSE(client.isClockedIn());
    Set(400, 2, -1);
    EXPECT_TRUE(client.isClockedIn());
    EXPECT_EQ("--- 200 ms service (1) ---", ServiceHeader(200));
    EXPECT_EQ("--- 100 ms service (0) ---", ServiceHeader(100));
}

// Base 0 would leave no valid divisor for the tick count. The refusal keeps 20 ms, so 60 ms is
// still 3 ticks.
TEST_F(TimerClientTest, TimeBaseZeroIsRefused)
{
    client.setTimeBase(20);
    client.setTimeBase(0);
    EXPECT_EQ(20, client.getTimeBase());
    Set(60, 1, -1);
    Tick(3);
    EXPECT_EQ(std::vector<int>{3}, owner.ExpiryTicks());
}

TEST_F(TimerClientTest, UnknownTimeBasePanicsAndLeavesTheClientClockedOut)
{
    PanicRecorder panics;
    client.setTimeBase(30);
    Set(60, 1, -1);
    EXPECT_FALSE(client.isClockedIn());
    // Ticks handed to a clocked-out client are consumed but count nothing down, although a timer
    // has been set.
    Tick(5);
    EXPECT_TRUE(owner.Expiries().empty());
    Set(60, 2, -1);
    const std::string text = "Set timebase to 30 ms failed, '" + OSUtil::GetProcessName(OSUtil::GetCurrentPid()) + "'";
    // Both timers were set on the unknown base, and exactly two equal panic texts are expected by
    // the end.
    EXPECT_EQ((std::vector<std::string>{text, text}), panics.Texts());
}

TEST_F(TimerClientTest, DestructorKillsAllTimersAndClocksOut)
{
    {
        TimerClient local(OSUtil::GetCurrentPid());
        local.setTimer(100, 1, -1, &owner, nullptr);
        local.setTimer(200, 2, -1, &owner, nullptr);
        // Two timers, one registration: the service lists the client, not its timers.
        EXPECT_EQ("--- 100 ms service (1) ---", ServiceHeader(100));
    }
    EXPECT_EQ("--- 100 ms service (0) ---", ServiceHeader(100));
}

namespace
{
// A hook that counts what reaches it instead of the client.
class CountingHook : public TimerHook
{
public:
    IntervalTimer* setTimer(uint32_t, uint32_t, int32_t, SigConsumer*) override
    {
        ++sets;
        return reinterpret_cast<IntervalTimer*>(&sets);
    }
    void killTimer(IntervalTimer*) override { ++others; }
    void stopTimer(IntervalTimer*) override { ++others; }
    void resumeTimer(IntervalTimer*) override { ++others; }
    int sets = 0;
    int others = 0;
};
} // namespace

// Setting, killing, stopping and resuming go to the hook, so the process's own client ends with no
// timer. The time base passes the hook by and reaches the client, which therefore reports 20.
TEST(TimerForwardingTest, HookTakesThePlaceOfTheClientExceptForTheTimeBase)
{
    TimerServer server("TimerServer", 18, 3000);
    CountingHook hook;
    RecordingProcess process;
    std::atomic<bool> done{false};
    process.onStart = [&] {
        OSUtil::SetTimerHook(&hook);
        IntervalTimer* handle = OSUtil::SetTimer(100, 1, -1, nullptr);
        OSUtil::KillTimer(handle);
        OSUtil::StopTimer(handle);
        OSUtil::ResumeTimer(handle);
        OSUtil::SetTimeBase(20);
        OSUtil::SetTimerHook(nullptr);
        // Stored last: once the test sees it, the hook's plain int counters are complete and
        // visible to its thread.
        done = true;
    };
    ScopedProcess running(process, "HookedProcess");
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    EXPECT_EQ(1, hook.sets);
    EXPECT_EQ(3, hook.others);
    EXPECT_EQ(0u, TimerClient::Of(process)->getTimerCount());
    EXPECT_EQ(20, TimerClient::Of(process)->getTimeBase());
}

// A plain std::thread has no process object and so no client. Setting a timer returns null, and
// the other calls must return without doing anything.
TEST(TimerForwardingTest, ThreadWithoutProcessObjectGetsNoTimer)
{
    std::thread foreign([] {
        EXPECT_EQ(nullptr, OSUtil::SetTimer(100, 1, -1, nullptr));
        OSUtil::KillTimer(nullptr);
        OSUtil::SetTimeBase(20);
        OSUtil::ClockOut();
    });
    foreign.join();
}

namespace
{
// A process that sets its timers on the 20 ms base when it starts and counts what expires.
class TimedProcess : public RunnableObject
{
public:
    void onThreadStart() override
    {
        // Comes before the timers so that they count 20 ms ticks: 40 ms becomes 2 ticks and 20 ms
        // becomes 1.
        OSUtil::SetTimeBase(20);
        periodic = OSUtil::SetTimer(40, PERIODIC, -1, nullptr);
        OSUtil::SetTimer(20, ONE_SHOT, 1, nullptr);
    }
    void sigHandler(SigBase* signal) override
    {
        if (auto* over = signalCast<TimeOverSignal>(signal))
        {
            // The count rises only for the periodic cookie, since the comparison comes first. Its
            // first two expiries match none of the branches and change nothing else.
            if (over->getCookie() == PERIODIC && ++periodicCount == 3)
            {
                // Re-set from inside the expiry handler: the old timer goes at the next tick.
                OSUtil::KillTimer(over->getTimer());
                // Set on tick 6 of the client, the third expiry of the 2-tick timer, this one
                // expires on ticks 7 and 8 and is then finished.
                periodic = OSUtil::SetTimer(20, RESET, 2, nullptr);
            }
            else if (over->getCookie() == ONE_SHOT)
            {
                ++oneShotCount;
            }
            else if (over->getCookie() == RESET)
            {
                ++resetCount;
            }
        }
        signal->free();
    }

    static constexpr uint32_t PERIODIC = 1;
    static constexpr uint32_t ONE_SHOT = 2;
    static constexpr uint32_t RESET = 3;
    IntervalTimer* periodic = nullptr;
    // Atomic because the process's thread counts while the test's thread waits on the values.
    std::atomic<int> periodicCount{0};
    std::atomic<int> oneShotCount{0};
    std::atomic<int> resetCount{0};
};
} // namespace

TEST(TimerClientEndToEndTest, BeatDrivenTimersExpireAndAreReSetFromTheHandler)
{
    TimerServer server("TimerServer", 18, 3000);
    server.start();
    TimeBaseInterrupt beat;
    // The server is started and named as the target before the beat starts, so the beats have a
    // process to go to from the first one on.
    TimeBaseInterrupt::setTargetPid(server.getPid());
    OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());

    TimedProcess process;
    ScopedProcess running(process, "TimedProcess");
    // Repetition 2 stops the count at 2, so waiting for equality cannot miss it. By then the
    // periodic timer is long killed, which makes the exact counts below stable.
    ASSERT_TRUE(WaitUntil([&] { return process.resetCount.load() == 2; }));
    EXPECT_EQ(3, process.periodicCount.load());
    EXPECT_EQ(1, process.oneShotCount.load());
    // With every timer done the client clocks out and the 20 ms service is empty again.
    ASSERT_TRUE(WaitUntil([&] { return server.toString().find("--- 20 ms service (0) ---") != std::string::npos; }));
    // The beat ends before the server does, so no beat is sent to a process that is already gone.
    EXPECT_TRUE(OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE));
    EXPECT_TRUE(OSUtil::KillProcess(server.getPid(), OSUtil::WAIT_INFINITE));
}

namespace
{
// A process whose one timer expires into a handler that waits until the process is killed.
class BlockedExpiryProcess : public RunnableObject
{
public:
    void onThreadStart() override
    {
        OSUtil::SetTimer(100, 1, 1, nullptr);
        // Raised only after the timer is set: a tick sent earlier would find no timer to expire.
        timerSet = true;
    }
    void sigHandler(SigBase* signal) override
    {
        const bool expired = signalCast<TimeOverSignal>(signal) != nullptr;
        // The expiry is freed before the handler blocks, so the kill finds only the tick still in
        // progress. The cast above has to come first, as the signal may not be read after this.
        signal->free();
        if (!expired)
            return;
        blocked = true;
        // The filter names a signal that the test does not send, so the handler stays inside the
        // tick until the kill ends the process.
        const int nothingComes[] = {1, static_cast<int>(ProbeSig::CLASS_ID)};
        (void)OSUtil::Receive(nothingComes, OSUtil::RECEIVE_WAIT_FOREVER);
    }

    std::atomic<bool> timerSet{false};
    std::atomic<bool> blocked{false};
};
} // namespace

// A kill that ends the process inside an expiry handler unwinds the tick that made the timer expire:
// the tick is not left behind.
TEST(TimerClientKillTest, AKillDuringAnExpiryHandlerLeavesNoTickBehind)
{
    TimerServer server("TimerServer", 18, 3000);  // not started: the test hands the tick itself
    TraceOS::SetSwitch(true);  // the statistics count the living ticks
    // Taken once the statistics are switched on and before the tick is created, so that equality
    // at the end means this tick was destroyed.
    const int32_t liveTicks = TraceOS::GetLiveCount(TickSignal::classId());
    BlockedExpiryProcess process;
    const int32_t pid = OSUtil::CreateProcess(&process, "BlockedExpiry", 8000, 20, 0, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(WaitUntil([&] { return process.timerSet.load(); }));
    auto* tick = new TickSignal();
    // Names the process's client as consumer, so the tick is meant for that client and not for the
    // process's own handler.
    tick->setConsumer(TimerClient::Of(process));
    OSUtil::Send(tick, pid);
    ASSERT_TRUE(WaitUntil([&] { return process.blocked.load(); }));
    // Waits until the process has ended, so the unwinding is over when the living ticks are
    // counted.
    EXPECT_TRUE(OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE));
    EXPECT_EQ(liveTicks, TraceOS::GetLiveCount(TickSignal::classId()));
    TraceOS::SetSwitch(false);
}

// The refusal of time base 0 leaves a line on the client's trace scope, so a caller's mistake shows.
TEST_F(TimerClientTest, RefusedTimeBaseZeroIsTraced)
{
    TraceServerFixture trace;
    TraceTestBlock block("TimerClientTrace");
    TraceScope* scope = TraceRegistry::instance().findScope("TimerClient");
    ASSERT_NE(nullptr, scope);
    // Done before the block so that the trace captured inside it comes from the refused call
    // alone.
    client.setTimeBase(20);
    block.Run([&] {
        scope->updateMask(0, TraceScope::STREAM | TraceScope::LEVEL1);
        client.setTimeBase(0);
        // A forced line after the refusal closes the capture: two lines in all prove that the
        // refusal left exactly one.
        TRACE_FORCE_STREAM("marker");
    });
    ASSERT_TRUE(WaitUntil([&] { return block.output.Count() >= 2; }));
    const std::vector<std::string> lines = block.Lines();
    ASSERT_EQ(2u, lines.size());
    // rfind from position 0 matches only at the start of the line, so this checks the prefix.
    EXPECT_EQ(0u, lines[0].rfind("TCLT: setTimeBase 0 refused, ", 0)) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find(", time base=20,")) << lines[0];
    EXPECT_EQ("marker", lines[1]);
    EXPECT_EQ(20, client.getTimeBase());
}
