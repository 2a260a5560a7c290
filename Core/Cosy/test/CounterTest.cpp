/*
 * Calls the counter classes directly, without sending changes to the counter manager, and checks
 * return values, texts, raised syncs and returned threshold signals. Counter objects are used
 * inside the block, where their syncs and notifications find their receivers, while HasSync is
 * asked after the body has ended. The run state supplies the current stamp, and recorders for
 * timers and panics stand ready before a counter that needs them is made.
 */
#include "Counter.h"
#include "CosyTestSupport.h"
#include "CounterSignals.h"
#include "EnhancedCounter.h"
#include "ManualTimers.h"
#include "PhaseCounter.h"
#include "PanicRecorder.h"
#include "OSUtilProcessInfo.h"

namespace
{
// The counters raise and clear their syncs at the block's sync manager: they are used in the block.
class CounterTest : public CosyCoreTest
{
protected:
    void InBlock(const std::function<void()>& body) { RunInBlock(block, body); }
};

TEST_F(CounterTest, APlainCounterRaisesItsSyncWithTheStampWhenADecrementBringsItToZero)
{
    // The same stamp is passed to decrement, so the sync manager takes the sync as current.
    runState.stamp = 5;
    InBlock([] {
        // Starts at 2 and goes 1, 0, 0. The return value says that the counter stands at zero, not
        // that it has just got there, so the third call returns true as well.
        Counter counter(7, 2);
        EXPECT_EQ("COSY-Counter: [7] value=2, reload=0, sync sended=0", counter.toText());
        const struct
        {
            bool reachedZero;
            int32_t value;
        } steps[] = {{false, 1}, {true, 0}, {true, 0}};  // the third changes nothing
        for (const auto& step : steps)
        {
            EXPECT_EQ(step.reachedZero, counter.decrement(77, 5));
            EXPECT_EQ(step.value, counter.getValue());
        }
        EXPECT_EQ("COSY-Counter: [7] value=0, reload=0, sync sended=77", counter.toText());
    });
    EXPECT_TRUE(HasSync(77));
}

TEST_F(CounterTest, AtZeroAReloadStartsTheCounterAgainAndClearsTheSyncItSent)
{
    // Held outside the bodies so that the same counter lives through both, with the sync looked up
    // in between.
    auto counter = std::make_unique<Counter>(8, 1);
    InBlock([&] {
        // Raises the reload to 3 but leaves the value at 1, which is why the next decrement
        // reaches zero.
        for (int count = 0; count < 3; ++count)
            counter->incReload();
        EXPECT_TRUE(counter->decrement(77, 0));
        EXPECT_EQ(77, counter->getSentSync());
    });
    EXPECT_TRUE(HasSync(77));
    InBlock([&] {
        // A reloaded counter counts the decrement at once: 0 -> 3 -> 2.
        EXPECT_FALSE(counter->decrement(77, 0));
        EXPECT_EQ(2, counter->getValue());
        // The counter forgets the sync it sent when it reloads, so 77 can be raised again at the
        // next zero.
        EXPECT_EQ(0, counter->getSentSync());
    });
    EXPECT_FALSE(HasSync(77)) << "cleared by the reload";
}

// Unlike the debug counters, which wrap, a counter at CEILING stays there when incremented, and a
// reload of 0 stays 0. The own-sync counter ignores the 400 it is given and raises 2100000000 +
// 12.
TEST_F(CounterTest, CountingSaturatesAndTheOwnSyncCounterRaisesItsOwnSync)
{
    InBlock([] {
        Counter counter(3, 0);
        counter.setValue(Counter::CEILING);
        counter.increment();
        EXPECT_EQ(Counter::CEILING, counter.getValue());
        EXPECT_EQ(0, counter.decReload()) << "the reload never goes below 0";
        OwnSyncCounter own(12, 1);
        EXPECT_TRUE(own.decrement(400, 0));
        EXPECT_EQ(2100000012, own.getSentSync());
    });
    EXPECT_TRUE(HasSync(2100000012));
    EXPECT_FALSE(HasSync(400));
}

// Start value and reload are both 2 and cannot be raised. An increment is reported as a panic with
// the counter's text and returns with the value unchanged, so the two decrements still lead 2 -> 1
// -> 0 and raise the counter's fixed sync, not the 5 passed in.
TEST_F(CounterTest, ThePhaseCounterRaisesItsSyncOnceAndRefusesIncrements)
{
    ManualTimers timers;
    // Set up before the body runs, so that the refused increment is recorded and the test can go
    // on and compare its text.
    PanicRecorder panics;
    InBlock([] {
        PhaseCounter counter(2, 1);
        EXPECT_EQ("AnalysisPhase-Counter: [65535] value=2, reload=2, sync sended=0, timeout=10000ms", counter.toText());
        counter.incReload();
        EXPECT_EQ(2, counter.getReload()) << "its reload is its start value";
        counter.increment();
        EXPECT_EQ(2, counter.getValue());
        EXPECT_FALSE(counter.decrement(5, 0));
        EXPECT_TRUE(counter.decrement(5, 0));
    });
    EXPECT_EQ((Strings{"Increment 'AnalysisPhase-Counter: [65535] value=2, reload=2, sync sended=0, timeout=10000ms' not allowed !"}),
              panics.Texts());
    ASSERT_EQ(1u, timers.Timers().size());
    EXPECT_TRUE(timers.Timers()[0].killed) << "stopped at zero";
    EXPECT_TRUE(HasSync(PhaseCounter::SYNC));
}

TEST_F(CounterTest, TheEnhancedCounterKeepsItsThresholdsUntilItsValueLandsOnThem)
{
    InBlock([] {
        EnhancedCounter counter(30, 3);
        counter.setTimeOut(250);
        EXPECT_EQ(250, counter.timeOut());
        EXPECT_FALSE(counter.setThreshold(nullptr));
        auto* upper = new ThresholdNotificationSignal(30, ThresholdNotificationSignal::UPPER, 5);
        // The signal is handed over directly and never sent, so the sender has to be entered by
        // hand. It is the address the notification returns to.
        upper->setSender(OSUtil::GetCurrentPid());
        auto* lower = new ThresholdNotificationSignal(30, ThresholdNotificationSignal::LOWER, 1);
        lower->setSender(OSUtil::GetCurrentPid());
        // From here on the counter holds the signals, and the test frees neither of them.
        EXPECT_TRUE(counter.setThreshold(upper));
        EXPECT_TRUE(counter.setThreshold(lower));
        EXPECT_TRUE(counter.hasUpperThresholds());
        EXPECT_EQ("ENHC-COSY-Counter: [30] value=3, reload=0, sync sended=0\n  thrs-Upr size=1\n  thrs-Lwr size=1",
                  counter.toText());
        // Counts 3 -> 4 -> 5 and so lands on the upper threshold. That signal leaves the counter
        // and arrives at this process; the lower one at 1 is not touched.
        counter.increment();
        counter.increment();
        EXPECT_FALSE(counter.hasUpperThresholds());
        EXPECT_NE(nullptr, ReceiveSignal<ThresholdNotificationSignal>(WAIT_UNTIL_BOUND_MS).get());
        // The counter goes with its lower threshold kept: its sender gets nothing.
    });
}
}  // namespace
