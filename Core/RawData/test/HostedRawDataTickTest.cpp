#include "HostedRawDataTick.h"

#include "ManualTimers.h"
#include "RawDataTickSignal.h"
#include "SlaveCoreTestSupport.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t COOKIE = 2;

// A hosted main with its raw-data tick, whose timers are the test's: the connection starts the tick,
// an OtherSig stops it, and what the tick does not take is counted and freed.
TEST(HostedRawDataTickTest, FromTheConnectionEveryExpiryTicksTheRawDataTimerUntilItStops)
{
    ManualTimers timers;
    KeepingProcess timerProcess("RawDataTimerProcess");
    HostedRawDataTick tick(COOKIE);
    tick.setTimerProcess(timerProcess.pid);
    int others = 0;
    RecordingProcess owner;
    owner.onSignal = [&](SigBase* signal) {
        if (signalCast<ProbeSig>(signal) != nullptr)
            tick.start();
        else if (signalCast<OtherSig>(signal) != nullptr)
            tick.stop();
        else if (tick.take(signal))
            return;
        else
            ++others;
        signal->free();
    };
    ScopedProcess process(owner, "HostedMain");
    size_t sent = 0;
    auto send = [&](SigBase* signal) {
        OSUtil::Send(signal, process.pid);
        ASSERT_TRUE(owner.WaitForCount(++sent));
    };
    auto expire = [&](uint32_t cookie) { send(new TimeOverSignal(cookie, timers.Last(), HostedRawDataTick::TICK_MS, 0)); };

    send(new ProbeSig);
    send(new ProbeSig);  // a second connection keeps the one timer
    const std::vector<ManualTimers::Timer> set = timers.Timers();
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(HostedRawDataTick::TICK_MS, set[0].timeMs);
    EXPECT_EQ(COOKIE, set[0].cookie);
    EXPECT_EQ(-1, set[0].repetition);

    expire(COOKIE);
    expire(COOKIE);
    expire(COOKIE + 1);
    EXPECT_EQ(1, others);
    EXPECT_EQ(2u, timerProcess.Count<RawDataTickSignal>());
    SignalHandle<RawDataTickSignal> first = timerProcess.Take<RawDataTickSignal>();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, first->GetTick());

    send(new OtherSig);
    EXPECT_TRUE(timers.Timers()[0].killed);
}
}  // namespace
