/*
 * Feeds pump positions into a bubble-sensor simulation and checks the levels it returns for the
 * needle and valve heads, together with its state changes. The helpers turn volumes into counts,
 * take one sample in the current state and build noise-free parameters, so that levels can be
 * compared exactly. The simulation remembers its place on the traces, so the order of the sampled
 * volumes matters.
 */
#include "BubbleSensorSimulation.h"
#include "MotorLink.h"
#include "VolumeModelState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A proportional pump of 100 ul per 4000 counts: 40 counts per microlitre.
int32_t countsOf(double volume)
{
    return static_cast<int32_t>(std::lround(volume * 40));
}

struct Sample
{
    int32_t needle;
    int32_t valve;
};

Sample sampleAt(BubbleSensorSimulation& simulation, double volume)
{
    Sample sample{};
    // The state is read anew for each sample, so a pending stop is passed in and takes effect
    // here.
    simulation.GetSimulationData(simulation.getState(), countsOf(volume), sample.needle, sample.valve);
    return sample;
}

BubbleSimParams quietParams(MotorLink* link)
{
    BubbleSimParams params;
    params.motorLink = link;
    params.CSPN.N = 0;
    params.CSPV.N = 0;
    // Each pair is a segment's volume and end level: 1000 ul flat, a 10 ul rise to 0.1, 200 ul
    // held, a 10 ul fall. With offset 500 and gain 10000 the plateau reads 500 + 0.1 x 10000 =
    // 1500.
    params.P1 = {{1000, 0.0}, {10, 0.1}, {200, 0.1}, {10, 0.0}};
    return params;
}
}  // namespace

TEST(BubbleSensorTest, SimulationTracesFollowThePumpVolume)
{
    MotorLink link(PumpLimits::forPrecisionType(0), 4000, true, nullptr, nullptr);
    // The 100 here and the 4000 above give the 40 counts per microlitre that countsOf assumes;
    // they must change together.
    link.rebuild(100, 0, false);
    BubbleSensorSimulation simulation;
    ASSERT_TRUE(simulation.SetSimParams(quietParams(&link)));
    simulation.Start();
    ASSERT_EQ(simulation.getState(), BubbleSensorSimulation::RUNNING);
    struct Point
    {
        double volume;
        int32_t needle;
        int32_t valve;
    };
    // The valve shows the needle's profile 500 ul later: 1005 is halfway up the needle's rise (500
    // + 0.05 x 10000 = 1000), 1505 halfway up the valve's.
    for (const Point& p : std::vector<Point>{{0, 500, 500},
                                             {1000, 500, 500},
                                             {1005, 1000, 500},
                                             {1010, 1500, 500},
                                             {1210, 1500, 500},
                                             {1215, 1000, 500},
                                             {1220, 500, 500},
                                             {1505, 500, 1000},
                                             {1600, 500, 1500},
                                             {1720, 500, 500}})
    {
        SCOPED_TRACE(p.volume);
        const Sample sample = sampleAt(simulation, p.volume);
        EXPECT_EQ(sample.needle, p.needle);
        EXPECT_EQ(sample.valve, p.valve);
    }
    EXPECT_EQ(simulation.getState(), BubbleSensorSimulation::RUNNING);
    // Refused while running.
    EXPECT_FALSE(simulation.SetSimParams(BubbleSimParams{}));

    // Going back below the current segment ends both traces: the simulation stops, the levels held.
    const Sample back = sampleAt(simulation, 1200);
    EXPECT_EQ(simulation.getState(), BubbleSensorSimulation::IDLE);
    EXPECT_EQ(back.needle, 500);
}

TEST(BubbleSensorTest, SimulationModesStopAndNoise)
{
    MotorLink link(PumpLimits::forPrecisionType(0), 4000, true, nullptr, nullptr);
    link.rebuild(100, 0, false);
    BubbleSensorSimulation simulation;
    BubbleSimParams specific = quietParams(&link);
    specific.mode = 1;
    specific.needleFirst = 0;
    ASSERT_TRUE(simulation.SetSimParams(specific));
    EXPECT_EQ(simulation.getParams().describeSimParams(),
              "M=specific,VSS=0,P1=4,P2=0,CSPN(O=500,G=10000,N=0),CSPV(O=500,G=10000,N=0)");
    simulation.Start();
    // The valve is passed first; the needle follows the empty P2 and stays at the base level.
    EXPECT_EQ(sampleAt(simulation, 1100).valve, 1500);
    EXPECT_EQ(sampleAt(simulation, 1600).needle, 500);
    simulation.Stop();
    EXPECT_EQ(simulation.getState(), BubbleSensorSimulation::STOP_REQUESTED);
    // A new run before the next sample: the sample taken while the stop was pending leaves it going.
    ASSERT_TRUE(simulation.SetSimParams(specific));
    simulation.Start();
    int32_t needle = 0;
    int32_t valve = 0;
    simulation.GetSimulationData(BubbleSensorSimulation::STOP_REQUESTED, countsOf(1100), needle, valve);
    EXPECT_EQ(simulation.getState(), BubbleSensorSimulation::RUNNING);
    simulation.Stop();
    // The state passed and the current state are both STOP_REQUESTED now, which completes the
    // stop.
    sampleAt(simulation, 1700);
    EXPECT_EQ(simulation.getState(), BubbleSensorSimulation::IDLE);
    simulation.Stop();
    EXPECT_EQ(simulation.getState(), BubbleSensorSimulation::IDLE);

    BubbleSimParams noisy;
    noisy.VSS = 0.5;
    noisy.mode = 7;
    EXPECT_EQ(noisy.describeSimParams(), "M=???,VSS=0.5,P1=0,CSPN(O=500,G=10000,N=100),CSPV(O=500,G=10000,N=100)");
    noisy.VSS = 0;
    ASSERT_TRUE(simulation.SetSimParams(noisy));
    simulation.seedNoise(12345);
    double sum = 0;
    double squares = 0;
    int32_t lowest = 65535;
    constexpr int COUNT = 20000;
    for (int i = 0; i < COUNT; ++i)
    {
        const Sample sample = sampleAt(simulation, 0);
        sum += sample.needle;
        // The cast comes before the product because 65535 squared does not fit in 32 signed bits.
        squares += static_cast<double>(sample.needle) * sample.needle;
        lowest = std::min(lowest, sample.valve);
    }
    const double mean = sum / COUNT;
    // For independent samples the mean of 20000 values with deviation 100 has a standard error of
    // about 0.7, so 3 leaves a margin; the fixed seed keeps the run repeatable.
    EXPECT_NEAR(mean, 500, 3);
    EXPECT_NEAR(std::sqrt(squares / COUNT - mean * mean), 100, 3);
    EXPECT_GE(lowest, 0);

    BubbleSimParams bright;
    bright.VSS = 10;
    ASSERT_TRUE(simulation.SetSimParams(bright));
    // 500 + 10 x 10000 = 100500 is above the range, so the level is held at 65535.
    EXPECT_EQ(sampleAt(simulation, 0).needle, 65535);
    // Without a link the simulation does not start.
    simulation.Start();
    EXPECT_EQ(simulation.getState(), BubbleSensorSimulation::IDLE);
}
