#include "FennoStageLoop.h"

#include "AbortSignal.h"

#include "FennoPowerDataSig.h"
#include "ParElemKinds.h"
#include "SyncSignal.h"
#include "TraceTestSupport.h"
#include "WaitFProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <atomic>
#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;
constexpr int32_t TOKEN_WLTR = 20903;
constexpr int32_t TOKEN_WLTR_QUERY = 20904;
constexpr int32_t TOKEN_WLTR_STOP = 20905;
constexpr int32_t TOKEN_WRTR = 21302;

bool contains(const Numbers& numbers, int32_t number)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// The PWM value of the stage's last duty message in messages, or -1.
int lastPwm(const std::vector<FennoStageLoop::Message>& messages, uint8_t group)
{
    int pwm = -1;
    for (const FennoStageLoop::Message& message : messages)
        if (message.group == group && message.command == 0 && message.data.size() == 3)
            pwm = message.data[0] << 8 | message.data[1];
    return pwm;
}

// A setpoint step from 25 to 40 °C: both zones heat up, come into the band and become ready, each zone's
// power stays within its limit, and each stage reports its power once a second.
TEST(FennoPeltierTest, TheClosedLoopBringsBothZonesFrom25To40DegreesToReady)
{
    FennoStageLoop loop;
    loop.switchOn(40, 40);
    Numbers triggers = loop.block.takeTriggers();
    EXPECT_EQ((Numbers{558, 563}), triggers);
    const int64_t seconds = loop.untilBothReady(1800, triggers);
    EXPECT_TRUE(contains(triggers, 562) && contains(triggers, 569)) << seconds << " s";
    for (int side = 0; side < 2; ++side)
        EXPECT_NEAR(40.0, loop.boards.zone(side), 0.8);
    // No too-low or too-high report on the way.
    for (const int32_t report : {560, 561, 565, 566})
        EXPECT_FALSE(contains(triggers, report)) << report;
    EXPECT_GE(loop.power.Count<FennoPowerDataSig>(), static_cast<size_t>(2 * seconds));
    EXPECT_TRUE(loop.panics.Texts().empty());
}

// The limit narrows the duty: at once when it is immediate, else with the next temperature sample.
TEST(FennoPeltierTest, AnImmediateLimitCutsTheDutyAtOnceAndANonImmediateOneAtTheNextStep)
{
    FennoStageLoop loop;
    loop.switchOn(60, 60);
    for (int i = 0; i < 30; ++i)
        loop.tick();
    loop.boards.sync();
    const int running = lastPwm(loop.boards.take(), 130);
    ASSERT_GT(running, FennoDefinitions::percentToPwm(25));
    // 2 W at a resistance of at most 4.5 ohm: at most 13 %.
    loop.send(0, new FennoPowerLimitSig(2, false));
    loop.boards.sync();
    EXPECT_EQ(-1, lastPwm(loop.boards.take(), 130));
    loop.send(1, new FennoPowerLimitSig(2, true));
    loop.boards.sync();
    const int cut = lastPwm(loop.boards.take(), 131);
    EXPECT_GT(cut, 0);
    EXPECT_LE(cut, FennoDefinitions::percentToPwm(13.1));
    for (int i = 0; i < 11; ++i)
        loop.tick();
    loop.boards.sync();
    EXPECT_LE(lastPwm(loop.boards.take(), 130), FennoDefinitions::percentToPwm(13.1));
    EXPECT_TRUE(loop.panics.Texts().empty());
}

// Messages come over the bus: one of another group, command or length is traced and dropped, the stage
// keeps running.
TEST(FennoPeltierTest, AMessageOfAnotherGroupCommandOrLengthIsTracedAndDropped)
{
    TraceServerFixture server;
    FennoStageLoop loop;
    TraceBlockOutput traces(loop.block.id(), "FennoStageLoopTrace");
    const std::vector<std::string> lines = traces.RunAndCollect([&] {
        for (const auto& [group, command, length] : {std::tuple{129, 3, 8}, std::tuple{130, 9, 0}, std::tuple{130, 3, 7}})
            loop.send(0, new CanSlaveAppDataSig(static_cast<uint8_t>(group), static_cast<uint8_t>(command),
                                                length > 0 ? new uint8_t[length]() : nullptr, static_cast<uint8_t>(length)));
    });
    const char* const expected[] = {"FennoPeltier: invalid velto group!", "FennoPeltier: invalid command!",
                                    "FennoPeltier: invalid data!"};
    ASSERT_EQ(3u, lines.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(std::string::npos, lines[i].find(expected[i])) << lines[i];
    // A stage error goes to the event controller.
    loop.send(1, new CanSlaveAppDataSig(131, 1, nullptr, 0));
    loop.block.settle();
    const std::vector<std::string> events = loop.block.events().Take();
    EXPECT_NE(events.end(), std::find_if(events.begin(), events.end(),
                                         [](const std::string& e) { return e.find("32099") != std::string::npos; }))
        << ::testing::PrintToString(events);
    EXPECT_TRUE(loop.panics.Texts().empty());
}

// "~LPWM" sets the duty of a stage that is off, and its control ticks leave it; while on it is refused.
TEST(FennoPeltierTest, TheManualDutyIsTakenOnlyWhileTheStageIsOff)
{
    FennoStageLoop loop;
    auto manual = [&](float percent) {
        return loop.ask(0, 20902, std::make_unique<ParElemFixed>(percent, ParElem::DIR_INOUT, false, 0, false, 1));
    };
    SignalHandle<TotabSignal> answer = manual(-30);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(0, answer->getReplyCode());
    for (int i = 0; i < 20; ++i)
        loop.tick();
    loop.boards.sync();
    std::vector<std::vector<uint8_t>> duties;
    for (const FennoStageLoop::Message& message : loop.boards.take())
        if (message.group == 130 && message.command == 0)
            duties.push_back(message.data);
    // The duty set, cooling; the ticks of a stage that is off send none.
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0x4C, 0xCD, 0}}), duties);
    loop.switchOn(40, 40);
    answer = manual(10);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(32001, answer->getReplyCode());
    EXPECT_EQ(0, answer->getAck());
    EXPECT_TRUE(loop.panics.Texts().empty());
}

// With 54 W and the resistance average at 2 ohm the duty is held at 45.18 %; a heat sink at 69 °C halves
// the cooling current (-2.25 A, a duty of -25 % on the boards), one at 70 °C stops the cooling, and one
// at 60 °C leaves the full -4.5 A (-50 %).
TEST(FennoPeltierTest, ThePowerLimitAndTheHeatSinkLimitHoldTheDuty)
{
    FennoStageLoop loop;
    loop.sample();
    loop.switchOn(60, 60);
    for (int i = 0; i < 5; ++i)
        loop.tick();
    loop.boards.sync();
    EXPECT_EQ(FennoDefinitions::percentToPwm(std::sqrt(2 * 54.0) / 23 * 100), lastPwm(loop.boards.take(), 130));

    const struct
    {
        double heatsink;
        double duty;
    } rows[] = {{69, 25}, {70, 0}, {60, 50}};
    FennoStageLoop cooling;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.heatsink);
        cooling.heatsink = row.heatsink;
        cooling.sample();
        if (cooling.ticks == 0)
            cooling.switchOn(10, 10, 108);
        for (int i = 0; i < 300; ++i)
            cooling.tick();
        cooling.boards.sync();
        const std::vector<FennoStageLoop::Message> messages = cooling.boards.take();
        ASSERT_FALSE(messages.empty());
        EXPECT_NEAR(FennoDefinitions::percentToPwm(row.duty), lastPwm(messages, 130), 0.02 * 65535);
        // Cooling, or no current at all.
        EXPECT_EQ(0, messages.back().data.back());
    }
    EXPECT_TRUE(loop.panics.Texts().empty());
}

// A current below half its setpoint in five of the first ten samples after the switch-on is reported
// once; the stage stays on.
TEST(FennoPeltierTest, AMissingCurrentAfterTheSwitchOnIsReported)
{
    FennoStageLoop loop;
    loop.channels = [](uint8_t channel) { return channel == 5 ? uint16_t{0} : uint16_t{20000}; };
    loop.switchOn(40, 25);
    (void)loop.block.events().Take();
    for (int i = 0; i < 200; ++i)
        loop.tick();
    loop.block.settle();
    const std::vector<std::string> events = loop.block.events().Take();
    EXPECT_EQ(1, std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.find("32096") != std::string::npos; }))
        << ::testing::PrintToString(events);
    EXPECT_EQ(0, std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.find("32097") != std::string::npos; }));
    EXPECT_TRUE(loop.panics.Texts().empty());
}

// Every 3600 samples the whole watt-hours and kelvin-hours go to the boards; the remainders are kept:
// 7.2 W for five hours are 7, 7, 7, 7 and 8 Wh, 2 K for each hour 2 Kh.
TEST(FennoPeltierTest, TheCountersAddWholeHoursAndKeepTheRemainder)
{
    FennoStageLoop loop;
    // 12.0 V and 0.6 A: 7.2 W.
    loop.channels = [](uint8_t channel) { return channel == 3 || channel == 4 ? uint16_t{32558} : uint16_t{6929}; };
    loop.heatsink = 23;
    // Ten ticks fill the power average without a sample.
    for (int i = 0; i < 10; ++i)
    {
        OSUtil::Send(new TimeOverSignal(0, nullptr, FennoPeltier::TICK_MS, 0), loop.pid(0));
        loop.sync(0);
    }
    loop.boards.sync();
    (void)loop.boards.take();
    std::vector<std::pair<uint32_t, uint32_t>> added;
    for (int hour = 0; hour < 5; ++hour)
    {
        // The samples of an hour in one go to the left stage, the zone at 25 °C.
        for (int i = 0; i < FennoPeltier::COUNTER_SAMPLES; ++i)
        {
            auto* values = new FennoTempSig();
            values->left = 25;
            values->leftHeatsink = loop.heatsink;
            OSUtil::Send(values, loop.pid(0));
        }
        loop.sync(0);
        loop.boards.sync();
        for (const FennoStageLoop::Message& message : loop.boards.take())
            if (message.group == 130 && message.command == 4 && message.data.size() == 8)
                added.emplace_back(message.data[3], message.data[7]);
    }
    using Added = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ((Added{{7, 2}, {7, 2}, {7, 2}, {7, 2}, {8, 2}}), added);
    EXPECT_TRUE(loop.panics.Texts().empty());
}

std::atomic<int32_t> syncManager{0};

TotabSignal* waitCommand(int32_t token, int32_t seconds, int32_t sync, double target = 0)
{
    auto* command = new TotabSignal(token);
    if (token == TOKEN_WLTR || token == TOKEN_WRTR)
    {
        auto arguments = std::make_unique<ParElemInt>(seconds, ParElem::DIR_INOUT, false, 0, false);
        if (target != 0)
            arguments->setNext(std::make_unique<ParElemFixed>(static_cast<float>(target), ParElem::DIR_INOUT, true, 0,
                                                              false, 1));
        command->setArgList(std::move(arguments));
        command->setSyncSignal(new SyncSignal(true, sync, 0));
    }
    else if (token == TOKEN_WLTR_QUERY)
        command->setArgList(std::make_unique<ParElemInt>(0, ParElem::DIR_OUT, false, 0, false));
    return command;
}

// A wait of 214748365 s would overflow in ticks: it waits the longest time instead of none. A second wait
// completes the first one's sync before it starts; a stopped or aborted wait completes its own.
TEST(FennoPeltierTest, ALongWaitKeepsItsTimeOutAndASecondWaitCompletesTheFirst)
{
    FennoStageLoop loop;
    // The completions come to the test's process.
    syncManager = loop.commands.pid;
    SyncSignal::setSyncResolver([](SyncSignal&) { return syncManager.load(); });
    auto completed = [&] {
        SignalHandle<SyncSignal> sync = loop.commands.Take<SyncSignal>();
        return sync == nullptr ? 0 : sync->getSyncNumber();
    };
    SignalHandle<TotabSignal> answer = loop.ask(0, waitCommand(TOKEN_WLTR, 214748365, 7));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(0, answer->getReplyCode());
    answer = loop.ask(0, waitCommand(TOKEN_WLTR_QUERY, 0, 0));
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(214748365, answer->getInt(0, 0));
    EXPECT_EQ(0u, loop.commands.Count<SyncSignal>());
    answer = loop.ask(0, waitCommand(TOKEN_WLTR, 60, 8));
    EXPECT_EQ(7, completed());
    answer = loop.ask(0, waitCommand(TOKEN_WLTR_QUERY, 0, 0));
    ASSERT_NE(nullptr, answer);
    EXPECT_LE(answer->getInt(0, 0), 60);
    EXPECT_GT(answer->getInt(0, 0), 50);
    (void)loop.ask(0, waitCommand(TOKEN_WLTR_STOP, 0, 0));
    EXPECT_EQ(8, completed());
    // An abort ends a pending wait; one without a wait changes nothing.
    loop.send(0, new AbortBegin());
    (void)loop.ask(0, waitCommand(TOKEN_WLTR, 60, 9));
    loop.send(0, new AbortBegin());
    EXPECT_EQ(9, completed());
    loop.send(0, new AbortDone());
    EXPECT_EQ(0u, loop.commands.Count<SyncSignal>());
    SyncSignal::setSyncResolver(nullptr);
    for (const std::string& text : loop.panics.Texts())
        ADD_FAILURE() << text;
}
// A wait without a target ends once its zone is ready, one with a target once the zone has reached it;
// each completes its command's sync then.
TEST(FennoPeltierTest, AWaitEndsWhenItsZoneIsReadyOrHasReachedItsTarget)
{
    FennoStageLoop loop;
    syncManager = loop.commands.pid;
    SyncSignal::setSyncResolver([](SyncSignal&) { return syncManager.load(); });
    loop.sample();
    ASSERT_NE(nullptr, loop.ask(0, waitCommand(TOKEN_WLTR, 3600, 5)));
    ASSERT_NE(nullptr, loop.ask(1, waitCommand(TOKEN_WRTR, 3600, 6, 30)));
    loop.switchOn(40, 40);
    // The wait process checks once a second of its own; the zones move only with the test's ticks.
    std::vector<int32_t> completed;
    auto take = [&] {
        loop.commands.Sync();
        while (SignalHandle<SyncSignal> sync = loop.commands.TakeNow<SyncSignal>())
            completed.push_back(sync->getSyncNumber());
    };
    while (loop.boards.zone(1) < 30.5)
        loop.tick();
    EXPECT_TRUE(WaitUntil([&] {
        take();
        return !completed.empty();
    }));
    EXPECT_EQ(std::vector<int32_t>{6}, completed);
    Numbers triggers;
    (void)loop.untilBothReady(1800, triggers);
    EXPECT_TRUE(WaitUntil([&] {
        take();
        return completed.size() == 2;
    }));
    EXPECT_EQ((std::vector<int32_t>{6, 5}), completed);
    SyncSignal::setSyncResolver(nullptr);
    EXPECT_TRUE(loop.panics.Texts().empty());
}
}  // namespace
