/*
 * Runs FennoTempMonitor through a table of temperature courses and compares the triggers sent, in
 * order, and the final ready state. Each case builds a new monitor inside the shared controller
 * block, checks the start temperature before and after enabling it, then feeds the samples. The
 * triggers are taken from the block after each case, so none carry over to the next.
 */
#include "FennoTempMonitor.h"

#include "ControllerBlock.h"
#include "FennoTempSig.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Numbers = std::vector<int32_t>;

struct Samples
{
    double temperature;
    double drift;
    // A row without a count is one sample; {35, 3, 20} repeats the same reading twenty times.
    int count = 1;
};

struct Case
{
    const char* name;
    int32_t side;
    // Half the width of the band around the setpoint: 0.8 at 40 gives 39.2 to 40.8.
    double readyDelta;
    // Counted in samples after the one that sends 567 or 568: with 120, the 119th leaves the zone
    // not ready and the 120th sends 562.
    int32_t equilibration;
    double setpoint;
    double start;
    std::vector<Samples> samples;
    Numbers triggers;
    bool ready;
};

// Each case: a setpoint change at the start temperature, then the samples in turn; the triggers the
// monitor sends and whether the zone is ready at the end.
TEST(FennoTempMonitorTest, TheMonitorReportsTheApproachReadyEquilibrationAndLeavingTheBand)
{
    PanicRecorder panics;
    ControllerBlock block("FennoTempMonitorTest");
    block.runPhases(3);
    (void)block.takeTriggers();
    // The margin is the time until the drift carries the zone out of its band: (40.8 - 39.3) K at
    // 0.5 K/min is 180 s, which is ready; at 1.2 K/min it is 75 s, which is not. With a negative
    // drift the lower edge counts: (39.5 - 39.2) K at 0.5 K/min leaves 36 s.
    const Case cases[] = {
        {"heat up, in range and ready at a margin of 180 s", 0, 0.8, 0, 40, 30, {{39.3, 0.5}}, {558, 562}, true},
        {"a margin of 75 s is in range but not ready", 0, 0.8, 0, 40, 30, {{39.3, 1.2}}, {558}, false},
        {"ready once the drift has fallen", 0, 0.8, 0, 40, 30, {{39.3, 1.2}, {39.5, 0.6}}, {558, 562}, true},
        {"a negative drift uses the lower edge: 36 s", 0, 0.8, 0, 40, 30, {{39.5, -0.5}}, {558}, false},
        {"a negative drift near the setpoint: 210 s", 0, 0.8, 0, 40, 30, {{39.9, -0.2}}, {558, 562}, true},
        {"no drift is ready", 0, 0.8, 0, 40, 30, {{39.3, 0}}, {558, 562}, true},
        {"outside the band nothing before ready", 0, 0.8, 0, 40, 30, {{35, 3, 20}}, {558}, false},
        {"a narrow band takes every temperature", 0, 0.3, 0, 40, 30, {{30, 5}}, {558, 562}, true},
        {"equilibration: ready on the 120th sample after temp ready", 0, 0.8, 120, 40, 30,
         {{40, 0}, {40, 0, 119}}, {558, 567}, false},
        {"equilibration done", 0, 0.8, 120, 40, 30, {{40, 0}, {40, 0, 120}}, {558, 567, 562}, true},
        {"nine samples outside after ready do nothing", 0, 0.8, 0, 40, 30, {{40, 0}, {38, 0, 9}}, {558, 562}, true},
        {"the tenth reports too low", 0, 0.8, 0, 40, 30, {{40, 0}, {38, 0, 10}}, {558, 562, 560}, false},
        {"too high, then ready again at once", 0, 0.8, 120, 40, 30, {{40, 0}, {40, 0, 120}, {42, 0, 10}, {40, 0}},
         {558, 567, 562, 561, 562}, true},
        {"d = 0 at the change cools down", 0, 0.8, 0, 40, 40, {}, {559}, false},
        {"the right zone's numbers", 1, 0.8, 1, 30, 40, {{30, 0}, {30, 0}, {34, 0, 10}}, {564, 568, 569, 566}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool ready = false;
        block.run([&] {
            FennoTempMonitor monitor(c.side);
            monitor.setReadyDelta(c.readyDelta);
            monitor.setEquilibrationTime(c.equilibration);
            monitor.setSetpoint(c.setpoint);
            FennoTempSig sample;
            auto at = [&](double temperature, double drift) -> const FennoTempSig& {
                (c.side == 0 ? sample.left : sample.right) = temperature;
                (c.side == 0 ? sample.leftDrift : sample.rightDrift) = drift;
                return sample;
            };
            // Nothing while the stage is off.
            monitor.check(at(c.start, 0), true);
            // The same check now sends the approach trigger, 558 for 30 to 40; had the one before
            // enabling sent it too, the list would hold it twice.
            monitor.enable();
            monitor.check(at(c.start, 0), true);
            for (const Samples& samples : c.samples)
                for (int i = 0; i < samples.count; ++i)
                    monitor.check(at(samples.temperature, samples.drift), false);
            // The monitor ends with this lambda, so its state is copied out first.
            ready = monitor.isReady();
        });
        EXPECT_EQ(c.triggers, block.takeTriggers());
        EXPECT_EQ(c.ready, ready);
    }
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
