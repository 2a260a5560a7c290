/*
 * Drives YevSimulator through the slave fixture: a test sends a message or raises a static
 * request, gives ticks and compares the answer bytes. The first byte of a message is its group and
 * the second its command. State such as line levels, the saw-tooth and the ramp carries over
 * between calls within a test, so the order of the steps matters.
 */
#include "YevSimulator.h"

#include "SlaveSimulatorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const char* const TYPE = "P5109K";
const char* const SERIAL = "DE12312345";

using Bytes = std::vector<uint8_t>;

// The box's electronics under test; the test gives the simulator's ticks.
class YevSimulatorTest : public SlaveSimulatorFixture
{
protected:
    YevSimulatorTest() : SlaveSimulatorFixture(TYPE, SERIAL, [] { return new YevSimulator; }) {}

    // The answers to that many ticks without the fan status, which comes once a second on its own.
    std::vector<Bytes> TicksWithoutFan(int ticks)
    {
        // An empty message only gives the ticks. The filter reads the first byte unchecked, so it
        // relies on no answer being empty.
        std::vector<Bytes> answers = Answers({}, ticks);
        std::erase_if(answers, [](const Bytes& message) { return message[0] == YevSimulator::GROUP_FAN; });
        return answers;
    }
};

int32_t SampleAt(const Bytes& message, size_t index)
{
    // Two header bytes precede the samples, four bytes each with the high byte first, so sample 1
    // starts at byte 6. The message must reach that far, as nothing checks it here. The shifts are
    // unsigned because the top byte may set the sign bit: FF 80 12 34 becomes -8383948.
    const size_t at = 2 + 4 * index;
    return static_cast<int32_t>((uint32_t{message[at]} << 24) | (uint32_t{message[at + 1]} << 16) |
                                (uint32_t{message[at + 2]} << 8) | message[at + 3]);
}

TEST_F(YevSimulatorTest, TheLinesLoopBackFromTheOutputsAndReportTheirEdgesWhenNotified)
{
    const struct
    {
        const char* what;
        Bytes message;
        std::vector<Bytes> answers;
    } steps[] = {
        {"GPI3 before any change", {128, 2, 3}, {{128, 2, 3, 0}}},
        {"EC0 starts high-impedance 1", {128, 2, 16}, {{128, 2, 16, 1}}},
        {"GPO3 set low", {128, 1, 11, 1}, {}},
        {"GPI3 follows GPO3", {128, 2, 3}, {{128, 2, 3, 1}}},
        {"GPO3 shares the state", {128, 2, 11}, {{128, 2, 11, 1}}},
        {"notification of GPI2 on answers its state", {128, 3, 2, 0}, {{128, 2, 2, 0}}},
        {"GPO2 low: a falling edge", {128, 1, 10, 1}, {{128, 3, 2, 3}}},
        {"GPO2 low again: nothing", {128, 1, 10, 1}, {}},
        {"GPO2 high: a rising edge", {128, 1, 10, 0}, {{128, 3, 2, 2}}},
        {"notification of GPI3 on answers its low line", {128, 3, 3, 0}, {{128, 2, 3, 1}}},
        {"notification of GPI2 off", {128, 3, 2, 1}, {}},
        {"GPO2 low without notification: nothing", {128, 1, 10, 1}, {}},
        {"but the state follows", {128, 2, 2}, {{128, 2, 2, 1}}},
        {"a notification beyond GPI7 is ignored", {128, 3, 8, 0}, {}},
        {"a query beyond EC3 is ignored", {128, 2, 20}, {}},
        {"a pulse is answered", {128, 0, 12, 2, 0, 0, 1, 0}, {{128, 0, 12, 0, 0, 0, 0, 1}}},
        {"the supplies answer nothing", {128, 4, 1, 1}, {}},
        {"the interface output answers nothing", {128, 6, 2}, {}},
        {"an unknown line command is dropped", {128, 9, 1}, {}},
        {"a short level message is dropped", {128, 1, 10}, {}},
        {"an unknown stream command is dropped", {129, 7}, {}},
        {"the ready poll has no answer", {131, 0}, {}},
        {"the converter still answers", {6, 0, 0, 0, 0, 0x04}, {{6, 0, 0, 0, 0, 0x04}}},
        {"with its board reading", {6, 1}, {{6, 1, 0x8A, 0x3E}}},
    };
    // The steps build on each other: GPI3 answers 1 when its notification goes on because GPO3 was
    // set low several steps before.
    for (const auto& step : steps)
        EXPECT_EQ(step.answers, Answers(step.message)) << step.what;
}

// 100 samples a second in messages of the requested size: the saw-tooth from 0 in steps of 65536.
TEST_F(YevSimulatorTest, TheStreamCarriesTenSamplesATickInMessagesOfTheRequestedSize)
{
    const struct
    {
        uint8_t request;
        // Samples left over from a tick wait for the next one: with messages of 3, ten samples
        // give 3 messages and leave 1, then 11 give 3 and leave 2, then 12 give 4.
        std::vector<size_t> messagesPerTick;
        size_t samples;
    } cases[] = {
        {10, {1, 1}, 10},
        {3, {3, 3, 4}, 3},
        {50, {0, 0, 0, 0, 1}, 50},
        // A larger request is served with the 50 samples a message holds.
        {200, {0, 0, 0, 0, 1}, 50},
    };
    // Each case sends 0 before its own size, so it does not start on a stream still running at the
    // size of the case before.
    for (const auto& c : cases)
    {
        (void)Answers({129, 0, 0});
        (void)Answers({129, 0, c.request});
        for (size_t tick = 0; tick < c.messagesPerTick.size(); ++tick)
        {
            const std::vector<Bytes> messages = TicksWithoutFan(1);
            EXPECT_EQ(c.messagesPerTick[tick], messages.size()) << int(c.request) << " tick " << tick;
            for (const Bytes& message : messages)
            {
                EXPECT_EQ(129, message[0]);
                EXPECT_EQ(1, message[1]);
                // Ten samples make 42 bytes, the largest message of 50 samples 202.
                EXPECT_EQ(2 + 4 * c.samples, message.size());
            }
        }
    }
    // 0 stops the stream.
    (void)Answers({129, 0, 0});
    EXPECT_EQ(std::vector<Bytes>{}, TicksWithoutFan(2));
}

TEST_F(YevSimulatorTest, TheSawToothWrapsAfter8323072ToMinus8383948)
{
    (void)Answers({129, 0, 50});
    std::vector<int32_t> samples;
    // The highest index checked is 384, so 400 samples, eight messages of 50, are enough.
    while (samples.size() < 400)
        for (const Bytes& message : TicksWithoutFan(1))
            for (size_t i = 0; i < 50; ++i)
                samples.push_back(SampleAt(message, i));
    EXPECT_EQ(0, samples[0]);
    EXPECT_EQ(65536, samples[1]);
    // 127 * 65536; one more step would reach 8388608, which no longer fits a signed 24-bit value,
    // so the next sample wraps.
    EXPECT_EQ(8323072, samples[127]);
    EXPECT_EQ(-8383948, samples[128]);
    EXPECT_EQ(-8383948 + 65536, samples[129]);
    // 256 samples a period after the first wrap.
    EXPECT_EQ(8327732, samples[128 + 255]);
    // The second wrap lands on the same value as the first, although the ramp passed the limit at
    // another point.
    EXPECT_EQ(-8383948, samples[128 + 256]);
}

TEST_F(YevSimulatorTest, BurstsOfLevelReportsContinueOneRampAndTheDividerIsKept)
{
    // 0xFF38 read as a signed 16-bit number is -200, the correction to 500000 in the step below.
    // It is sent once, and the second burst must still use it.
    EXPECT_EQ(std::vector<Bytes>{}, Answers({130, 5, 0xFF, 0x38}));
    EXPECT_TRUE(YevSimulator::requestAnalogOutBurst(1000000));
    // The step is 10 - 1000000 / (500000 - 200) / 10.
    const double step = 10.0 - 1000000.0 / 499800.0 / 10.0;
    // Kept outside the loop because the second burst goes on where the first ended, near 9899.92,
    // and does not return to 100.
    double level = 100.0;
    for (int burst = 0; burst < 2; ++burst)
    {
        if (burst == 1)
        {
            EXPECT_TRUE(YevSimulator::requestAnalogOutBurst(1000000));
        }
        const std::vector<Bytes> reports = TicksWithoutFan(1);
        ASSERT_EQ(1000u, reports.size());
        for (const Bytes& report : reports)
        {
            level += step;
            // Rounds to the nearest whole number: the first level, 109.79992, is sent as 110, in
            // the bytes 0 and 110.
            const auto expected = static_cast<uint16_t>(static_cast<int64_t>(std::floor(level + 0.5)));
            ASSERT_EQ((Bytes{130, 4, static_cast<uint8_t>(expected >> 8), static_cast<uint8_t>(expected), 0}), report);
        }
    }
    // Done: the next tick sends none.
    EXPECT_EQ(std::vector<Bytes>{}, TicksWithoutFan(1));
}

// Without a simulator (none made yet, or the last one gone with its core) the shell's requests reach none.
TEST(YevSimulatorShellTest, TheShellsRequestsReachNoSimulatorWhenThereIsNone)
{
    // A plain TEST is used here because the fixture would make a simulator; the returned flag
    // tells whether a request reached one.
    EXPECT_FALSE(YevSimulator::requestFanStatus(1, 2, 3, 4));
    EXPECT_FALSE(YevSimulator::requestAnalogOutBurst(500000));
    EXPECT_FALSE(YevSimulator::requestOvercurrent(5, 1));
}

// A second between two fan statuses, also where a signed clock turns negative and where the clock wraps.
TEST(YevSimulatorFanClockTest, AFanStatusIsDueASecondAfterTheLastAcrossTheClocksTurns)
{
    // The difference is taken in unsigned 32-bit arithmetic, so it survives both turns: 0x800002E8
    // - 0x7FFFFF00 is 1000 and due, 0x100 - 0xFFFFFE00 is 768 and not yet due.
    const struct
    {
        uint32_t now;
        uint32_t last;
        bool due;
    } cases[] = {
        {999, 0, false},           {1000, 0, true},           {0x80000100, 0x7FFFFF00, false},
        {0x800002E8, 0x7FFFFF00, true}, {0x100, 0xFFFFFE00, false}, {0x200, 0xFFFFFE00, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.due, YevSimulator::fanStatusDue(c.now, c.last)) << std::hex << c.now << " after " << c.last;
}

TEST_F(YevSimulatorTest, OvercurrentsAndFanStatusesGoOutAsRequested)
{
    // The request is accepted, yet 12 leads to no message; 24 is reported as 0 and 5 as 1, each
    // with only the low byte of the second argument, 0x34 of 0x1234.
    EXPECT_TRUE(YevSimulator::requestOvercurrent(12, 7));
    EXPECT_EQ(std::vector<Bytes>{}, TicksWithoutFan(1));
    EXPECT_TRUE(YevSimulator::requestOvercurrent(24, 0x1234));
    EXPECT_TRUE(YevSimulator::requestOvercurrent(5, 0x1234));
    EXPECT_EQ((std::vector<Bytes>{{128, 5, 0, 0x34}, {128, 5, 1, 0x34}}), TicksWithoutFan(1));
    EXPECT_TRUE(YevSimulator::requestFanStatus(1, 0x0102, 0, 1));
    // At most once a second, with the values last requested.
    std::vector<Bytes> statuses;
    // Fan statuses follow a clock and not the number of ticks, so the test keeps giving ticks
    // until one with the requested values arrives. The speed 0x0102 goes out as 1, 2.
    ASSERT_TRUE(WaitUntil([&] {
        for (const Bytes& answer : Answers({}, 1))
            statuses.push_back(answer);
        return !statuses.empty() && statuses.back() == Bytes{132, 0, 1, 0, 1, 2, 1};
    }));
    // Nothing is filtered out here, so the limit also covers answers other than fan statuses.
    EXPECT_LE(statuses.size(), 2u);
}
}  // namespace
