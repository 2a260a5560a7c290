#include "HostedSlaveTimers.h"

#include "CanSlaveAppSig.h"
#include "HostedMainUnderTest.h"
#include "PanicRecorder.h"
#include "RawDataTickSignal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr uint8_t GROUP = 131;
constexpr uint32_t POLL_COOKIE = 1;
constexpr uint32_t TICK_COOKIE = 2;

// A hosted main whose only timers are the two, in a core whose proxy and raw-data timer process the test
// plays. An OtherSig stops the timers.
class TimersCore
{
public:
    TimersCore()
        : timers(GROUP, POLL_COOKIE, "ready answer refused", [this] { ++readyCalls; }, TICK_COOKIE),
          host("HostedSlaveTimersCore", [this](SigBase* signal) {
              if (signalCast<OtherSig>(signal) == nullptr)
                  return timers.take(signal);
              timers.stop();
              signal->free();
              return true;
          })
    {
        timers.setTimerProcess(timerProcess.pid);
        timers.registerWith(host.proxy.pid, host.Pid());
    }

    void AnswerReady() { host.Send(new CanSlaveAppDataSig(GROUP, HostedSlaveReadyPoll::POLL_COMMAND, new uint8_t[1]{1}, 1)); }

    KeepingProcess timerProcess{"RawDataTimerProcess"};
    // Touched by the main's handler; read once it is done with what the test sent.
    int readyCalls = 0;
    HostedSlaveTimers timers;
    HostedMainUnderTest host;
};

TEST(HostedSlaveTimersTest, TheConnectionStartsThePollAndTheTickWhichRunUntilTheStop)
{
    TimersCore main;
    main.host.Send(new CanSlaveAppConSig);
    main.host.Send(new CanSlaveAppConSig);  // a second connection keeps the two timers
    std::vector<ManualTimers::Timer> set = main.host.timers.Timers();
    ASSERT_EQ(2u, set.size());
    EXPECT_EQ(POLL_COOKIE, set[0].cookie);
    EXPECT_EQ(HostedSlaveReadyPoll::POLL_MS, set[0].timeMs);
    EXPECT_EQ(TICK_COOKIE, set[1].cookie);
    EXPECT_EQ(HostedRawDataTick::TICK_MS, set[1].timeMs);

    main.host.Expire(POLL_COOKIE, HostedSlaveReadyPoll::POLL_MS);
    main.host.Expire(TICK_COOKIE, HostedRawDataTick::TICK_MS);
    main.host.Send(new CanSlaveAppDataSig(GROUP + 1, 0, nullptr, 0));  // another group's answer stays the main's
    EXPECT_EQ(1u, main.host.proxy.Count<CanSlaveAppDataSig>());
    EXPECT_EQ(1u, main.timerProcess.Count<RawDataTickSignal>());
    EXPECT_EQ(1, main.host.others);

    // The slave's ready answer ends the poll; the tick goes on until the stop.
    main.AnswerReady();
    EXPECT_EQ(1, main.readyCalls);
    set = main.host.timers.Timers();
    EXPECT_TRUE(set[0].killed);
    EXPECT_FALSE(set[1].killed);
    main.host.Expire(TICK_COOKIE, HostedRawDataTick::TICK_MS);
    EXPECT_EQ(2u, main.timerProcess.Count<RawDataTickSignal>());
    main.host.Send(new OtherSig);
    EXPECT_TRUE(main.host.timers.Timers()[1].killed);
}

TEST(HostedSlaveTimersTest, AnExpiryOfAnyOtherCookieIsABrokenTimerOfTheMain)
{
    PanicRecorder panics;
    TimersCore main;
    main.host.Expire(TICK_COOKIE + 1, HostedRawDataTick::TICK_MS);
    EXPECT_EQ(std::vector<std::string>{"unexpected cookie"}, panics.Texts());
    EXPECT_EQ(0, main.host.others);
}
}  // namespace
