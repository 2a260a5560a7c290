#include "HostedSlaveReadyPoll.h"

#include "CanSlaveAppSig.h"
#include "ManualTimers.h"
#include "SlaveCoreTestSupport.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint8_t GROUP = 131;
constexpr uint32_t COOKIE = 1;
const char* const REFUSAL = "ready answer refused";

// A main process of a hosted slave core with its ready poll, in a core whose proxy the test plays; its
// timers are the test's. The connection starts the poll, an OtherSig stops it, and what the poll does
// not take is counted and freed.
class ReadyPollCore
{
public:
    explicit ReadyPollCore(uint8_t maximumBytes = HostedSlaveReadyPoll::ANY_LENGTH)
        : poll(GROUP, COOKIE, REFUSAL, [this] { ++readyCalls; }, maximumBytes)
    {
        owner.onSignal = [this](SigBase* signal) {
            if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
                poll.start();
            else if (signalCast<OtherSig>(signal) != nullptr)
                poll.stop();
            else if (poll.take(signal))
                return;
            else
                ++others;
            signal->free();
        };
        poll.registerWith(proxy.pid, process.pid);
    }

    // Sends signal to the main and waits until its handler is done with it.
    void Send(SigBase* signal)
    {
        OSUtil::Send(signal, process.pid);
        ASSERT_TRUE(owner.WaitForCount(++sent));
    }
    void Expire(uint32_t cookie = COOKIE) { Send(new TimeOverSignal(cookie, timers.Last(), HostedSlaveReadyPoll::POLL_MS, 0)); }
    void Answer(std::vector<uint8_t> bytes, uint8_t group = GROUP)
    {
        uint8_t* data = bytes.empty() ? nullptr : new uint8_t[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        Send(new CanSlaveAppDataSig(group, HostedSlaveReadyPoll::POLL_COMMAND, data, static_cast<uint8_t>(bytes.size())));
    }
    size_t Polls() { return proxy.Count<CanSlaveAppDataSig>(); }

    TraceServerFixture server;
    ManualTimers timers;
    TraceTestBlock core{"ReadyPollCore"};
    KeepingProcess proxy{"CanSlaveProxy", core.block};
    // Touched by the main's handler; read once it is done with what the test sent.
    int readyCalls = 0;
    int others = 0;
    size_t sent = 0;
    HostedSlaveReadyPoll poll;
    RecordingProcess owner;
    ScopedProcess process{owner, "ReadyPollMain", core.block};
};

TEST(HostedSlaveReadyPollTest, FromTheConnectionItPollsEverySecondUntilTheFirstReadyAnswer)
{
    ReadyPollCore main;
    SignalHandle<CanSlaveAppRegSig> registration = main.proxy.Take<CanSlaveAppRegSig>();
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ(GROUP, registration->getGroup());
    EXPECT_EQ(main.process.pid, registration->getPid());

    main.Expire();  // not connected: asks nothing
    EXPECT_EQ(0u, main.Polls());
    main.Send(new CanSlaveAppConSig);
    main.Send(new CanSlaveAppConSig);  // a second connection keeps the one timer
    const std::vector<ManualTimers::Timer> set = main.timers.Timers();
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(HostedSlaveReadyPoll::POLL_MS, set[0].timeMs);
    EXPECT_EQ(COOKIE, set[0].cookie);
    EXPECT_EQ(-1, set[0].repetition);

    main.Expire();
    SignalHandle<CanSlaveAppDataSig> question = main.proxy.Take<CanSlaveAppDataSig>();
    ASSERT_NE(nullptr, question);
    EXPECT_EQ(GROUP, question->getGroup());
    EXPECT_EQ(HostedSlaveReadyPoll::POLL_COMMAND, question->getCommand());
    EXPECT_EQ(0, question->getDataLength());
    main.Answer({0});  // not ready yet: the poll goes on
    main.Expire();
    EXPECT_EQ(1u, main.Polls());
    EXPECT_EQ(0, main.readyCalls);
    EXPECT_TRUE(main.poll.polling());

    main.Answer({1});
    EXPECT_EQ(1, main.readyCalls);
    EXPECT_FALSE(main.poll.polling());
    EXPECT_TRUE(main.timers.Timers()[0].killed);
    // An expiry already under way and a later ready answer change nothing.
    main.Expire();
    main.Answer({1});
    EXPECT_EQ(1u, main.Polls());
    EXPECT_EQ(1, main.readyCalls);
    EXPECT_EQ(0, main.others);
}

// An answer from the bus without its data byte, or with more than the main takes, is traced and dropped.
TEST(HostedSlaveReadyPollTest, AnAnswerOfAWrongLengthIsTracedAndChangesNothing)
{
    struct Case
    {
        uint8_t maximumBytes;
        std::vector<uint8_t> answer;
        bool refused;
    };
    const Case cases[] = {
        {HostedSlaveReadyPoll::ANY_LENGTH, {}, true},
        {1, {}, true},
        {1, {1, 0}, true},
        {1, {1}, false},
        {HostedSlaveReadyPoll::ANY_LENGTH, {1, 0}, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(testing::Message() << "maximum " << int(each.maximumBytes) << ", " << each.answer.size() << " bytes");
        ReadyPollCore main(each.maximumBytes);
        main.Send(new CanSlaveAppConSig);
        main.Answer(each.answer);
        const std::vector<std::string> lines = LinesUntilMarker(main.core, "marker");
        EXPECT_EQ(each.refused ? 1 : 0, std::count(lines.begin(), lines.end(), REFUSAL));
        EXPECT_EQ(each.refused ? 0 : 1, main.readyCalls);
        EXPECT_EQ(each.refused, main.poll.polling());
    }
}

TEST(HostedSlaveReadyPollTest, OtherTimersAndGroupsStayWithTheMainAndAStopEndsThePolling)
{
    ReadyPollCore main;
    main.Send(new CanSlaveAppConSig);
    main.Expire(COOKIE + 1);
    main.Answer({1}, GROUP + 1);
    EXPECT_EQ(2, main.others);
    EXPECT_EQ(0, main.readyCalls);
    EXPECT_EQ(0u, main.Polls());

    main.Send(new OtherSig);
    EXPECT_FALSE(main.poll.polling());
    EXPECT_TRUE(main.timers.Timers()[0].killed);
    main.Expire();
    EXPECT_EQ(0u, main.Polls());
}
}  // namespace
