// One published channel with its clients: the schedule of each client at its own interval, the
// blocks, the interpolation and scaling of the codes, and the window of points.
#include "RemoteAnalogChannel.h"
#include "RemoteAnalogOutDataSig.h"
#include "RemoteBrokerHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint16_t CLIENT = 0x8042;
const Rational TICK(1, 100);

struct Channel
{
    Channel() : remote("AnalogRemote"), channel(TICK, "Analog In", "V", 2, FixedPoint(-1), FixedPoint(1),
                                                 FixedPoint(1000000000), remote.pid())
    {
    }
    // The code blocks sent so far, once count of them have come.
    std::vector<std::vector<uint32_t>> Blocks(size_t count)
    {
        if (count > 0)
            (void)remote.waitFor<RemoteAnalogOutDataSig>(count - 1);
        std::vector<std::vector<uint32_t>> blocks;
        for (RemoteAnalogOutDataSig* data : remote.all<RemoteAnalogOutDataSig>())
        {
            EXPECT_EQ(CLIENT, data->rsid);
            blocks.push_back(data->getValues());
        }
        return blocks;
    }
    // As the interface box feeds it: one tick on, the point one tick ahead, valued as its time.
    void Ramp(int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick)
        {
            ++time;
            channel.addValue(static_cast<double>(time + 1), 1, 1);
        }
    }

    KeepingPeer remote;
    RemoteAnalogChannel channel;
    int64_t time = 0;
};

TEST(RemoteAnalogChannelTest, AnIntervalOfTwoAndAHalfTicksIsServedAtItsExactInstantsInBlocksOfItsSize)
{
    Channel fixture;
    fixture.Ramp(4);
    // 1/40 s is 2.5 ticks; a range of 0 to 16384 makes the code 1024 times the value.
    fixture.channel.addClient(CLIENT, 4, Rational(1, 40), 0.0, 16384.0);
    fixture.Ramp(9);
    // Channel times 5, 7.5, 10 and 12.5.
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{5120, 7680, 10240, 12800}}), fixture.Blocks(1));
    EXPECT_LE(fixture.channel.pointCount(), 4u);
}

TEST(RemoteAnalogChannelTest, ABlockSizeOfZeroOrOneSendsTheStartCodeWithTheNextThenEachAlone)
{
    for (const uint8_t size : {0, 1})
    {
        SCOPED_TRACE(static_cast<int>(size));
        Channel fixture;
        fixture.Ramp(4);
        fixture.channel.addClient(CLIENT, size, TICK, 0.0, 16384.0);
        fixture.Ramp(3);
        EXPECT_EQ((std::vector<std::vector<uint32_t>>{{5120, 6144}, {7168}}), fixture.Blocks(2));
    }
}

TEST(RemoteAnalogChannelTest, CodesAreClampedInto24BitsAndRounded)
{
    const struct
    {
        double value;
        uint32_t code;
    } cases[] = {
        {1.0, 8388608}, {3.0, 16777215}, {2.0, 16777215}, {-1.0, 0}, {0.0, 0},
        {1.0 + 0.4 / 8388608, 8388608}, {1.0 + 0.6 / 8388608, 8388609},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.value);
        Channel fixture;
        for (int tick = 0; tick < 3; ++tick)
            fixture.channel.addValue(each.value, 1, 1);
        fixture.channel.addClient(CLIENT, 1, TICK, 0.0, 2.0);
        fixture.channel.addValue(each.value, 1, 1);
        fixture.channel.addValue(each.value, 1, 1);
        EXPECT_EQ((std::vector<std::vector<uint32_t>>{{each.code, each.code}}), fixture.Blocks(1));
    }
}

TEST(RemoteAnalogChannelTest, AnInstantBeforeTheWindowGivesZeroAndAPointKeepsItsFirstValue)
{
    Channel fixture;
    fixture.channel.addClient(CLIENT, 1, TICK, 0.0, 2.0);
    // Channel time 1 with its only point at 2: the client's first instant lies before the window.
    fixture.channel.addValue(1.0, 1, 1);
    // The same point again, without a tick: it keeps 1.0.
    fixture.channel.addValue(3.0, 0, 1);
    fixture.channel.addValue(3.0, 1, 1);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 8388608}}), fixture.Blocks(1));
}

TEST(RemoteAnalogChannelTest, ARepeatedStartChangesTheRunningClientAndARemovedOneGetsNothing)
{
    Channel fixture;
    fixture.Ramp(4);
    fixture.channel.addClient(CLIENT, 1, TICK, 0.0, 16384.0);
    fixture.Ramp(2);
    // Twice the interval and half the range, from the running schedule on.
    fixture.channel.addClient(CLIENT, 1, Rational(1, 50), 0.0, 8192.0);
    fixture.Ramp(2);
    fixture.channel.removeClient(CLIENT);
    fixture.channel.removeClient(0x1234);
    fixture.Ramp(4);
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{{5120, 6144}, {16384}}), fixture.Blocks(2));
    EXPECT_LE(fixture.channel.pointCount(), 4u);
}

TEST(RemoteAnalogChannelTest, OnlyAnIntervalAboveZeroAndARangeOfSomeWidthCanBeServed)
{
    const struct
    {
        Rational interval;
        double low;
        double high;
        bool accepted;
    } cases[] = {
        {Rational(1, 100), 0.0, 1.0, true}, {Rational(1, 100), 1.0, -1.0, true}, {Rational(0), 0.0, 1.0, false},
        {Rational(-1, 10), 0.0, 1.0, false}, {Rational(1, 100), 0.5, 0.5, false},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.accepted, RemoteAnalogChannel::acceptsSettings(each.interval, each.low, each.high))
            << each.interval.Numerator() << "/" << each.interval.Denominator() << " " << each.low << " " << each.high;
}
}  // namespace
