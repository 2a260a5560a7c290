#include "FennoSimulator.h"

#include "CanSlaveSimulator.h"
#include "ManualTimers.h"
#include "SlaveCoreTestSupport.h"
#include "TimeOverSignal.h"
#include "VeltoRouterDataSig.h"
#include "VeltoSlaveSimulator.h"
#include "VersionInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* const TYPE = "P5111K";
const char* const SERIAL = "DE12312346";

using Bytes = std::vector<uint8_t>;

// The thermostat's boards in a hosted core's simulator, the slave's simulator process on the bus and the
// router played by the test; the test gives the simulator's ticks.
class FennoSimulatorTest : public ::testing::Test
{
protected:
    FennoSimulatorTest()
    {
        VeltoStartSlave(std::string(TYPE) + ":" + SERIAL);
        slavePid = VeltoFindSlaveSimulator(VersionInfo::MakeUniqueId(TYPE, SERIAL));
        simulator.Make([] { return new CanSlaveSimulator(TYPE, SERIAL, [](uint32_t) {}); });
        simulator.Init(1);
        simulator.Init(2);
        core.Run([this] {
            boards = new FennoSimulator;
            CanSlaveSimulator::Register(boards);
        });
    }
    ~FennoSimulatorTest() override
    {
        simulator.Stop();
        VeltoStopSlave(std::string(TYPE) + ":" + SERIAL);
    }

    // The answers to a message, then to that many ticks: each batch ends with a channel selection of no
    // channel, which is echoed once everything before it has been handled.
    std::vector<Bytes> Answers(const Bytes& message, int ticks = 0)
    {
        Send(message);
        std::vector<Bytes> answers = UpToMarker();
        for (int tick = 0; tick < ticks; ++tick)
            OSUtil::Send(new TimeOverSignal(0, nullptr, CanSlaveSimulator::TICK_MS, 0), simulator->GetPid());
        for (const Bytes& answer : UpToMarker())
            answers.push_back(answer);
        return answers;
    }
    // The zone's temperature once the simulator has handled everything sent before.
    double Zone(int zone)
    {
        (void)UpToMarker();
        return boards->zoneTemperature(zone);
    }

    static inline const Bytes MARKER = {6, 0, 0, 0, 0, 0};

private:
    std::vector<Bytes> UpToMarker()
    {
        Send(MARKER);
        std::vector<Bytes> answers;
        for (Bytes answer = Answer(); !answer.empty() && answer != MARKER; answer = Answer())
            answers.push_back(answer);
        return answers;
    }
    void Send(const Bytes& message)
    {
        OSUtil::SendAs(new VeltoRouterDataSig(2, 1, 1, message.data(), static_cast<uint16_t>(message.size())), slavePid,
                       router.pid);
    }
    Bytes Answer()
    {
        SignalHandle<VeltoRouterDataSig> answer = router.Take<VeltoRouterDataSig>();
        return answer == nullptr ? Bytes() : Bytes(answer->GetBuffer(), answer->GetBuffer() + answer->GetLength());
    }

    TraceServerFixture server;
    ManualTimers timers;
    KeepingProcess router{"VeltoRouterProcess"};
    int32_t slavePid = -1;
    TraceTestBlock core{"FennoSimulatorCore"};
    ProcessInCore<CanSlaveSimulator> simulator{core};

protected:
    // Owned by the block's simulator; read only after a round trip through it.
    FennoSimulator* boards = nullptr;
};

TEST_F(FennoSimulatorTest, TheBoardsAnswerTheirMessagesAsTheFirmwareWould)
{
    const struct
    {
        const char* what;
        Bytes message;
        int ticks;
        std::vector<Bytes> answers;
    } steps[] = {
        {"channels 1 and 7 selected", {6, 0, 0, 0, 0, 0x82}, 0, {{6, 0, 0, 0, 0, 0x82}}},
        {"their readings", {6, 1}, 0, {{6, 1, 0x0F, 0xA0, 0x7D, 0x70}}},
        {"channels 3 and 20 added", {6, 0, 0, 0x10, 0, 0x08}, 0, {{6, 0, 0, 0x10, 0, 0x08}}},
        {"full heating on the left: the voltage channel, 0 beyond channel 15", {130, 0, 0xFF, 0xFF, 1}, 0, {}},
        {"the readings", {6, 1}, 0, {{6, 1, 0x0F, 0xA0, 0xF3, 0xC2, 0x7D, 0x70, 0, 0}}},
        {"a Peltier drive of another length, dropped", {130, 0, 0xFF, 0xFF}, 0, {}},
        {"the left counters", {130, 3}, 0, {{130, 3, 0, 0, 0x03, 0xE9, 0, 0, 0x07, 0xD1}}},
        {"the right counters", {131, 3}, 0, {{131, 3, 0, 0, 0x03, 0xEA, 0, 0, 0x07, 0xD2}}},
        {"counter increments", {131, 4, 0, 0, 0, 1, 0, 0, 0, 1}, 0, {}},
        {"the left calibration", {129, 2}, 0, {{129, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"a calibration store", {129, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}},
        {"a quick valve move, answered after five ticks", {132, 1, 0, 3, 0, 0, 0, 0, 0, 0}, 4, {}},
        {"the fifth tick", {200, 0}, 1, {{132, 1, 0, 3, 0, 0, 0, 0, 0, 0}}},
        {"a valve move takes ten ticks", {132, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 9, {}},
        {"a newer one restarts the countdown", {132, 0, 0, 2, 0, 0, 0, 0, 0, 0}, 9, {}},
        {"the tenth tick", {200, 0}, 1, {{132, 1, 0, 2, 0, 0, 0, 0, 0, 0}}},
        {"a valve message of another length, dropped", {132, 0, 0, 2}, 20, {}},
        {"fan 1 at full speed, a fourth fan is none", {128, 1, 1, 0xFF, 0xFF}, 0, {}},
        {"no fan 3", {128, 1, 3, 0xFF, 0xFF}, 0, {}},
        {"fan streaming: the speeds once a second", {128, 0}, 10, {{128, 2, 0, 120, 0}}},
        {"an unknown group", {200, 0}, 0, {}},
    };
    for (const auto& step : steps)
        EXPECT_EQ(step.answers, Answers(step.message, step.ticks)) << step.what;
}

TEST_F(FennoSimulatorTest, ZonesHeatCoolAndDriftTowardsTheAmbientWithinTheirLimits)
{
    // Full heating: 12 K/min, 0.02 K a tick.
    (void)Answers({130, 0, 0xFF, 0xFF, 1}, 250);
    EXPECT_NEAR(30.0, Zone(0), 1e-9);
    EXPECT_NEAR(25.0, Zone(1), 1e-9);
    // Off above the ambient: 1 K/min down until just below 25, then it stays.
    (void)Answers({130, 0, 0, 0, 0}, 2990);
    EXPECT_GT(Zone(0), 25.0);
    (void)Answers({200, 0}, 11);
    const double stopped = Zone(0);
    EXPECT_LT(stopped, 25.0);
    EXPECT_GT(stopped, 25.0 - 1.0 / 600);
    (void)Answers({200, 0}, 100);
    EXPECT_EQ(stopped, Zone(0));
    // Full heating holds at 115, full cooling at -5 (8 K/min).
    (void)Answers({131, 0, 0xFF, 0xFF, 1}, 6000);
    EXPECT_EQ(115.0, Zone(1));
    (void)Answers({131, 0, 0xFF, 0xFF, 0}, 9100);
    EXPECT_EQ(-5.0, Zone(1));
}

TEST_F(FennoSimulatorTest, TheSensorBoardReportsOnceASecondWithALittleNoise)
{
    (void)Answers({130, 0, 0xFF, 0xFF, 1}, 0);
    const std::vector<Bytes> answers = Answers({129, 0}, 10);
    ASSERT_EQ(1u, answers.size());
    const Bytes& report = answers[0];
    ASSERT_EQ(26u, report.size());
    EXPECT_EQ(129, report[0]);
    EXPECT_EQ(1, report[1]);
    const double expected[] = {25.7, 25.5, 24.7, 24.5, 25, 25};
    for (size_t i = 0; i < 6; ++i)
    {
        const auto raw = static_cast<int32_t>(static_cast<uint32_t>(report[2 + 4 * i]) << 24 | report[3 + 4 * i] << 16 |
                                              report[4 + 4 * i] << 8 | report[5 + 4 * i]);
        EXPECT_NEAR(expected[i], raw / 10000.0, 0.0101) << i;
    }
}
}  // namespace
