#include "FractionBoxSimulator.h"

#include "SlaveSimulatorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* const TYPE = "P5112K";
const char* const SERIAL = "DE12312345";

using Bytes = std::vector<uint8_t>;

// The box's electronics under test; the test gives the simulator's ticks.
class FractionBoxSimulatorTest : public SlaveSimulatorFixture
{
protected:
    FractionBoxSimulatorTest() : SlaveSimulatorFixture(TYPE, SERIAL, [] { return new FractionBoxSimulator; }) {}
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
