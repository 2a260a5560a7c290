#include "FractionBoxSimulator.h"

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
const char* const TYPE = "P5112K";
const char* const SERIAL = "DE12312345";

using Bytes = std::vector<uint8_t>;

// The box's electronics in a hosted core's simulator, the slave's simulator process on the bus and the
// router played by the test; the test gives the simulator's ticks.
class FractionBoxSimulatorTest : public ::testing::Test
{
protected:
    FractionBoxSimulatorTest()
    {
        VeltoStartSlave(std::string(TYPE) + ":" + SERIAL);
        slavePid = VeltoFindSlaveSimulator(VersionInfo::MakeUniqueId(TYPE, SERIAL));
        simulator.Make([] { return new CanSlaveSimulator(TYPE, SERIAL, [](uint32_t) {}); });
        simulator.Init(1);
        simulator.Init(2);
        core.Run([] { CanSlaveSimulator::Register(new FractionBoxSimulator); });
    }
    ~FractionBoxSimulatorTest() override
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
    TraceTestBlock core{"FractionBoxSimulatorCore"};
    ProcessInCore<CanSlaveSimulator> simulator{core};
};

Bytes Valve(uint8_t command, uint32_t value)
{
    return {129, command, static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

TEST_F(FractionBoxSimulatorTest, TheValveTheReadyPollAndTheConverterAreAnsweredAsTheFirmwareWould)
{
    const struct
    {
        const char* what;
        Bytes message;
        int ticks;
        std::vector<Bytes> answers;
    } steps[] = {
        {"the ready poll", {128, 0}, 0, {{128, 0, 1}}},
        {"another ready command", {128, 1}, 0, {}},
        {"a ready poll with data, dropped", {128, 0, 1}, 0, {}},
        {"channels 2, 3 and 16 selected", {6, 0, 0, 1, 0, 0x0C}, 0, {{6, 0, 0, 1, 0, 0x0C}}},
        {"their readings, 0 beyond channel 15", {6, 1}, 0, {{6, 1, 0x8A, 0x3E, 0x0F, 0xA0, 0, 0}}},
        {"a collect is echoed", Valve(0, 3), 0, {Valve(0, 3)}},
        {"a purge step is echoed", Valve(1, 12), 0, {Valve(1, 12)}},
        {"a valve message of another length, dropped", {129, 0, 0, 3}, 0, {}},
        {"another valve command", Valve(4, 3), 0, {}},
        {"a flush of one second runs ten ticks", Valve(2, 1), 9, {}},
        {"and is then done", {128, 1}, 1, {{129, 2}}},
        {"a collect during a flush aborts it first", Valve(2, 1), 0, {}},
        {"the abort, then the echo", Valve(0, 5), 10, {{129, 3}, Valve(0, 5)}},
        {"a flush of 429496730 s does not wrap to four ticks", Valve(2, 429496730), 10, {}},
        {"it still runs", Valve(1, 2), 0, {{129, 3}, Valve(1, 2)}},
        {"a flush stopped by 0 s", Valve(2, 1), 0, {}},
        {"ends without an answer", Valve(2, 0), 20, {}},
        {"and a collect finds no flush to abort", Valve(0, 12), 0, {Valve(0, 12)}},
        {"a stream request with data, dropped", {130, 0, 1}, 1, {}},
        {"streaming off sends nothing", {130, 1}, 1, {}},
    };
    for (const auto& step : steps)
        EXPECT_EQ(step.answers, Answers(step.message, step.ticks)) << step.what;
}

TEST_F(FractionBoxSimulatorTest, AStreamingDelaySensorSendsFiveSamplesATickOf19900PlusNoise)
{
    const std::vector<Bytes> samples = Answers({130, 0}, 2);
    ASSERT_EQ(10u, samples.size());
    bool varied = false;
    for (const Bytes& sample : samples)
    {
        ASSERT_EQ(6u, sample.size());
        EXPECT_EQ(130, sample[0]);
        EXPECT_EQ(2, sample[1]);
        const uint32_t value = (uint32_t{sample[2]} << 24) | (uint32_t{sample[3]} << 16) | (uint32_t{sample[4]} << 8) | sample[5];
        EXPECT_GE(value, 19900u);
        EXPECT_LT(value, 20100u);
        varied = varied || sample != samples.front();
    }
    EXPECT_TRUE(varied);
    EXPECT_EQ(std::vector<Bytes>{}, Answers({130, 1}, 2));
}
}  // namespace
