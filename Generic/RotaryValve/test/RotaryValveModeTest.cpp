#include "CanSlaveAppSig.h"
#include "PressureLimitTable.h"
#include "RotaryValveModeDummy.h"
#include "RotaryValveModeNormal.h"
#include "SyncSignal.h"
#include "ValveTraffic.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Items = std::vector<std::string>;
using Map = std::map<uint8_t, uint8_t>;

constexpr int16_t OFFSET = 100;
constexpr int16_t STEP = 240;

Map PortsOf(uint8_t count)
{
    Map map;
    for (uint8_t p = 1; p <= count; ++p)
        map[p] = static_cast<uint8_t>(p - 1);
    return map;
}

std::unique_ptr<RotaryValveModeDummy> MakeDummy(PressureLimitTable& table, const Map& map, int16_t offset,
                                                int16_t step)
{
    auto dummy = std::make_unique<RotaryValveModeDummy>("RotaryValve", 0x82, RotaryValveMode::EventIds{}, &table);
    dummy->setValveGeometry(map, map, offset, step, false);
    return dummy;
}

TEST(RotaryValveModeTest, EncoderPositionsOfPortsWrapIntoOneTurn)
{
    PressureLimitTable table(0);
    struct Case
    {
        int16_t offset, step;
        uint8_t port;
        uint16_t encoder;
    };
    const Case cases[] = {
        {100, 240, 2, 1060}, {100, 240, 1, 1300}, {100, 240, 0, 100},  {0, 240, 1, 1200},
        {100, -240, 1, 340}, {1439, 60, 23, 59},  {0, 90, 15, 90},
    };
    for (const Case& c : cases)
    {
        auto dummy = MakeDummy(table, {{1, c.port}}, c.offset, c.step);
        EXPECT_EQ(c.encoder, dummy->getEncoderPosition(1)) << c.offset << " " << c.step << " " << int{c.port};
    }
}

TEST(RotaryValveModeTest, TheValvePositionOfAPositionsEncoderValueIsThatPosition)
{
    PressureLimitTable table(0);
    struct Geometry
    {
        Map map;
        int16_t offset, step;
    };
    const Geometry geometries[] = {
        {PortsOf(6), 100, 240},
        {PortsOf(6), 100, -240},
        {PortsOf(10), 0, 144},
        {{{1, 1}, {2, 0}}, 360, 720},  // a legacy two-position valve: positions swapped
        {{{1, 0}, {2, 3}, {3, 5}}, 1000, 60},
    };
    for (const Geometry& g : geometries)
    {
        auto dummy = MakeDummy(table, g.map, g.offset, g.step);
        for (const auto& [position, port] : g.map)
            EXPECT_EQ(position, dummy->getValvePosition(dummy->getEncoderPosition(position)))
                << g.offset << " " << g.step << " " << int{position};
    }
    // An encoder value between ports names none; a step of 0 names none either.
    EXPECT_EQ(0, MakeDummy(table, {{1, 0}, {2, 3}}, 1000, 60)->getValvePosition(940));
    EXPECT_EQ(0, MakeDummy(table, PortsOf(6), 100, 0)->getValvePosition(100));
}

TEST(RotaryValveModeTest, SetPositionsFollowTheirSteppingRules)
{
    PressureLimitTable table(0);
    struct Case
    {
        uint8_t before;
        int8_t p;
        uint8_t fallback;
        uint8_t after;
        bool changed;
    };
    const Case cases[] = {
        {6, -2, 0, 1, true}, {3, -2, 0, 4, true}, {3, -1, 0, 3, false}, {3, -1, 4, 4, true},
        {3, 0, 5, 3, false}, {3, 5, 0, 5, true},  {5, -3, 0, 1, true},  {2, 2, 0, 2, false},
    };
    for (const Case& c : cases)
    {
        auto dummy = MakeDummy(table, PortsOf(6), OFFSET, STEP);
        (void)dummy->updateSetPosition(static_cast<int8_t>(c.before), 0);
        EXPECT_EQ(c.changed, dummy->updateSetPosition(c.p, c.fallback)) << int{c.before} << " " << int{c.p};
        EXPECT_EQ(c.after, dummy->getSetPosition()) << int{c.before} << " " << int{c.p};
    }
}

TEST(RotaryValveModeTest, TheDummyMovesOnlyTheBookkeepingAndQueuesRawMoves)
{
    ValveTraffic traffic;
    PressureLimitTable table(0);
    auto dummy = MakeDummy(table, PortsOf(6), OFFSET, STEP);
    dummy->setProcessIds(traffic.Pid(), traffic.Pid(), -1, -1, -1);
    EXPECT_EQ(0, dummy->receiveHomePos(3, nullptr));
    EXPECT_EQ(3, dummy->getActualPosition());
    EXPECT_FALSE(dummy->hasPendingJob());
    EXPECT_EQ(RotaryValveMode::REPLY_OUT_OF_RANGE, dummy->receiveHomePos(-1, nullptr));
    EXPECT_EQ(0, dummy->receiveTildeCommand(720));
    EXPECT_EQ(0, dummy->receiveTildeCommand(-1));
    ASSERT_TRUE(traffic.WaitForCount(1));
    EXPECT_EQ(Items{"drive 1 720"}, traffic.Take());
    dummy->receiveSlaveMessage(RotaryValveMode::CMD_VALVE_SWITCH, 720, 0);
    ASSERT_TRUE(traffic.WaitForCount(1));
    EXPECT_EQ(Items{"drive 0 0"}, traffic.Take());
    EXPECT_EQ(3, dummy->getActualPosition());
    dummy->receiveSlaveMessage(RotaryValveMode::CMD_VALVE_INIT, 0, 0);
    EXPECT_FALSE(dummy->hasPendingJob());
}

// A normal mode taken up from a dummy whose valve is 6 positions, at set position 2.
class NormalModeTest : public ::testing::Test
{
protected:
    NormalModeTest() : table(0)
    {
        auto dummy = MakeDummy(table, PortsOf(6), OFFSET, STEP);
        dummy->setProcessIds(traffic.Pid(), traffic.Pid(), -1, -1, -1);
        (void)dummy->receiveHomePos(2, nullptr);
        normal = std::make_unique<RotaryValveModeNormal>(*dummy);
    }

    // Answers the job in flight as the drive would, with the encoder value of position p.
    void Reply(uint8_t command, uint8_t p, uint16_t error = 0)
    {
        normal->receiveSlaveMessage(command, p == 0 ? 0 : normal->getEncoderPosition(p), error);
    }

    Items Next(size_t count)
    {
        EXPECT_TRUE(traffic.WaitForCount(count));
        return traffic.Take();
    }

    // Runs an init through the cluster and the drive up to its switch to the set position, which is
    // then on its way to the drive.
    void RunInitUpToItsSwitch()
    {
        (void)Next(2);
        normal->receivePressureLimitReply();
        (void)Next(1);
        Reply(RotaryValveMode::CMD_VALVE_INIT, 0);
        (void)Next(2);
        normal->receivePressureLimitReply();
        (void)Next(1);
    }

    // Runs the first init to READY at position 2.
    void Initialise()
    {
        RunInitUpToItsSwitch();
        Reply(RotaryValveMode::CMD_VALVE_SWITCH, 2);
        (void)Next(1);
        ASSERT_EQ(RotaryValveMode::READY, normal->getState());
    }

    ValveTraffic traffic;
    PressureLimitTable table;
    std::unique_ptr<RotaryValveModeNormal> normal;
};

TEST_F(NormalModeTest, TheFirstInitRunsThroughTheClusterToTheSetPosition)
{
    // The init limit, then the init job's switch limit; nothing goes to the drive before the reply.
    EXPECT_EQ((Items{"limit 0 400", "limit 1 400"}), Next(2));
    normal->receivePressureLimitReply();
    EXPECT_EQ(Items{"drive 0 0"}, Next(1));
    Reply(RotaryValveMode::CMD_VALVE_INIT, 0);
    // The rest limit, then the switch to the set position through the cluster.
    EXPECT_EQ((Items{"limit 2 0", "limit 1 400"}), Next(2));
    normal->receivePressureLimitReply();
    EXPECT_EQ(Items{"drive 1 1300"}, Next(1));
    EXPECT_EQ(RotaryValveMode::UNINITIALIZED, normal->getState());
    Reply(RotaryValveMode::CMD_VALVE_SWITCH, 2);
    EXPECT_EQ(Items{"limit 2 0"}, Next(1));
    EXPECT_EQ(RotaryValveMode::READY, normal->getState());
    EXPECT_EQ(2, normal->getActualPosition());
    EXPECT_FALSE(normal->hasPendingJob());
    // A reply of the cluster or the drive without a job changes nothing.
    normal->receivePressureLimitReply();
    Reply(RotaryValveMode::CMD_VALVE_SWITCH, 5);
    EXPECT_EQ(2, normal->getActualPosition());
}

TEST_F(NormalModeTest, OnlyTheNewestWaitingSwitchIsKeptAndAnInitDropsTheWaitingOnes)
{
    Initialise();
    EXPECT_EQ(0, normal->receiveHomePos(3, nullptr));
    EXPECT_EQ(Items{"limit 1 400"}, Next(1));
    EXPECT_EQ(0, normal->receiveHomePos(4, nullptr));
    EXPECT_EQ(0, normal->receiveHomePos(5, nullptr));
    EXPECT_EQ(2u, normal->queuedJobs());
    normal->receiveInternalEvent(RotaryValveMode::IEV_RESET);
    EXPECT_EQ(2u, normal->queuedJobs());
    // A second init takes the waiting one's place.
    normal->receiveInternalEvent(RotaryValveMode::IEV_RESET);
    EXPECT_EQ(2u, normal->queuedJobs());
    normal->receivePressureLimitReply();
    Reply(RotaryValveMode::CMD_VALVE_SWITCH, 3);
    EXPECT_EQ(3, normal->getActualPosition());
    // The init limits, the switch to 3, its rest limit and the init's switch limit.
    EXPECT_EQ((Items{"limit 0 400", "limit 0 400", "drive 1 1060", "limit 2 0", "limit 1 400"}), Next(5));
    normal->receivePressureLimitReply();
    EXPECT_EQ(Items{"drive 0 0"}, Next(1));
    // An init while an init runs is ignored.
    normal->receiveInternalEvent(RotaryValveMode::IEV_RESET);
    EXPECT_EQ(1u, normal->queuedJobs());
    EXPECT_EQ(Items{"limit 0 400"}, Next(1));
    Reply(RotaryValveMode::CMD_VALVE_INIT, 0);
    normal->receivePressureLimitReply();
    // After the init the valve goes to the set position, 5, the newest.
    EXPECT_EQ((Items{"limit 2 0", "limit 1 400", "drive 1 " + std::to_string(normal->getEncoderPosition(5))}), Next(3));
}

// A position commanded while the init's switch to the set position runs, or a reset's, is taken as the
// set position only; the valve goes there once that switch has made it ready.
TEST_F(NormalModeTest, APositionCommandedWhileTheValveComesUpIsReachedOnceItIsReady)
{
    RunInitUpToItsSwitch();
    ASSERT_EQ(RotaryValveMode::UNINITIALIZED, normal->getState());
    EXPECT_EQ(0, normal->receiveHomePos(4, nullptr));
    EXPECT_EQ(1u, normal->queuedJobs());
    Reply(RotaryValveMode::CMD_VALVE_SWITCH, 2);
    EXPECT_EQ(RotaryValveMode::READY, normal->getState());
    EXPECT_EQ((Items{"limit 2 0", "limit 1 400"}), Next(2));
    normal->receivePressureLimitReply();
    EXPECT_EQ(Items{"drive 1 " + std::to_string(normal->getEncoderPosition(4))}, Next(1));
    Reply(RotaryValveMode::CMD_VALVE_SWITCH, 4);
    EXPECT_EQ(4, normal->getActualPosition());
    EXPECT_EQ(Items{"limit 2 0"}, Next(1));

    // The same after a reset: its init, then its switch back to 4, while 5 is commanded.
    normal->receiveInternalEvent(RotaryValveMode::IEV_RESET);
    RunInitUpToItsSwitch();
    ASSERT_EQ(RotaryValveMode::RESET, normal->getState());
    EXPECT_EQ(0, normal->receiveHomePos(5, nullptr));
    Reply(RotaryValveMode::CMD_VALVE_SWITCH, 4);
    EXPECT_EQ((Items{"limit 2 0", "limit 1 400"}), Next(2));
    normal->receivePressureLimitReply();
    EXPECT_EQ(Items{"drive 1 " + std::to_string(normal->getEncoderPosition(5))}, Next(1));
    // Its switch ends the commanded move: nothing more goes out.
    Reply(RotaryValveMode::CMD_VALVE_SWITCH, 5);
    EXPECT_EQ(Items{"limit 2 0"}, Next(1));
    EXPECT_FALSE(normal->hasPendingJob());
}

TEST_F(NormalModeTest, OutsideReadyAPositionCommandQueuesNothing)
{
    Initialise();
    EXPECT_EQ(RotaryValveMode::REPLY_OUT_OF_RANGE, normal->receiveHomePos(7, nullptr));
    EXPECT_EQ(0, normal->receiveHomePos(2, nullptr));
    EXPECT_FALSE(normal->hasPendingJob());
    ASSERT_EQ(0, normal->receiveHomePos(4, nullptr));
    (void)Next(1);
    normal->receivePressureLimitReply();
    (void)Next(1);
    Reply(RotaryValveMode::CMD_VALVE_SWITCH, 4, 7);
    EXPECT_EQ(RotaryValveMode::ERROR, normal->getState());
    EXPECT_EQ(0, normal->getActualPosition());
    (void)Next(1);
    EXPECT_EQ(0, normal->receiveHomePos(3, nullptr));
    EXPECT_FALSE(normal->hasPendingJob());
    // The cleared error moves the valve to the set position.
    normal->receiveInternalEvent(RotaryValveMode::IEV_ERROR);
    EXPECT_EQ(RotaryValveMode::READY, normal->getState());
    EXPECT_EQ(Items{"limit 1 400"}, Next(1));
    EXPECT_EQ(1u, normal->queuedJobs());
}
}  // namespace
