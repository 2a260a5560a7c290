#include "HostedSlaveReadyPoll.h"

#include "CanSlaveAppSig.h"
#include "HostedMainUnderTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint8_t GROUP = 131;
constexpr uint32_t COOKIE = 1;
const char* const REFUSAL = "ready answer refused";

// A main process of a hosted slave core with its ready poll: the poll takes the connection, an OtherSig
// stops it.
class ReadyPollCore
{
public:
    explicit ReadyPollCore(uint8_t maximumBytes = HostedSlaveReadyPoll::ANY_LENGTH)
        : poll(GROUP, COOKIE, REFUSAL, [this] { ++readyCalls; }, maximumBytes),
          host("ReadyPollCore", [this](SigBase* signal) {
              if (signalCast<OtherSig>(signal) == nullptr)
                  return poll.take(signal);
              poll.stop();
              signal->free();
              return true;
          })
    {
        poll.registerWith(host.proxy.pid, host.Pid());
    }

    void Send(SigBase* signal) { host.Send(signal); }
    void Expire(uint32_t cookie = COOKIE) { host.Expire(cookie, HostedSlaveReadyPoll::POLL_MS); }
    void Answer(std::vector<uint8_t> bytes, uint8_t group = GROUP)
    {
        uint8_t* data = bytes.empty() ? nullptr : new uint8_t[bytes.size()];
        std::copy(bytes.begin(), bytes.end(), data);
        Send(new CanSlaveAppDataSig(group, HostedSlaveReadyPoll::POLL_COMMAND, data, static_cast<uint8_t>(bytes.size())));
    }
    size_t Polls() { return host.proxy.Count<CanSlaveAppDataSig>(); }

    // Touched by the main's handler; read once it is done with what the test sent.
    int readyCalls = 0;
    HostedSlaveReadyPoll poll;
    HostedMainUnderTest host;
};

TEST(HostedSlaveReadyPollTest, FromTheConnectionItPollsEverySecondUntilTheFirstReadyAnswer)
{
    ReadyPollCore main;
    SignalHandle<CanSlaveAppRegSig> registration = main.host.proxy.Take<CanSlaveAppRegSig>();
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ(GROUP, registration->getGroup());
    EXPECT_EQ(main.host.Pid(), registration->getPid());

    main.Expire();  // not connected: asks nothing
    EXPECT_EQ(0u, main.Polls());
    main.Send(new CanSlaveAppConSig);
    main.Send(new CanSlaveAppConSig);  // a second connection keeps the one timer
    const std::vector<ManualTimers::Timer> set = main.host.timers.Timers();
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(HostedSlaveReadyPoll::POLL_MS, set[0].timeMs);
    EXPECT_EQ(COOKIE, set[0].cookie);
    EXPECT_EQ(-1, set[0].repetition);

    main.Expire();
    SignalHandle<CanSlaveAppDataSig> question = main.host.proxy.Take<CanSlaveAppDataSig>();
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
    EXPECT_TRUE(main.host.timers.Timers()[0].killed);
    // An expiry already under way and a later ready answer change nothing.
    main.Expire();
    main.Answer({1});
    EXPECT_EQ(1u, main.Polls());
    EXPECT_EQ(1, main.readyCalls);
    EXPECT_EQ(0, main.host.others);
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
        const std::vector<std::string> lines = LinesUntilMarker(main.host.core, "marker");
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
    EXPECT_EQ(2, main.host.others);
    EXPECT_EQ(0, main.readyCalls);
    EXPECT_EQ(0u, main.Polls());

    main.Send(new OtherSig);
    EXPECT_FALSE(main.poll.polling());
    EXPECT_TRUE(main.host.timers.Timers()[0].killed);
    main.Expire();
    EXPECT_EQ(0u, main.Polls());
}
}  // namespace
