// Twenty calibrations of the precision pump measured on the simulated bubble sensor of the headless
// program, with noise of 100 counts on both heads: a level step passes the needle head and, the heads'
// distance later, the valve head; each measured volume per turn against the programmed 100 ul (the largest
// deviation in percent, and how many lay within 1 %).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>

#include "RunningSampler.h"

namespace
{
constexpr int CALIBRATIONS = 20;

// One calibration into register 2 (preset to 90): the measured volume per turn, 0 when none was stored,
// NaN when the draw did not end.
double Calibrate(SamplerController& sampler)
{
    (void)sampler.Ask("~MD:VPT_CAL 0,2,90,30");
    (void)sampler.Ask("~MD:BS:ARM 1,1,0");
    (void)sampler.Ask("~MD:DRAW 0,300,0,30");
    if (sampler.NextEvent("EV 33031").empty())
        return NAN;
    // The job stores the register in the step that sends the end of its move, before it takes the query.
    std::smatch parts;
    const std::string answer = sampler.Ask("~MD:VPT_CAL? 0,2");
    if (!std::regex_match(answer, parts, std::regex("RA 00000 ~MD:VPT_CAL 0,2,([0-9.]+),30\\.0")) || parts[1] == "90.0")
        return 0;
    return std::stod(parts[1]);
}

void SimulatedCalibrations(benchmark::State& state)
{
    RunningSampler started("BubbleCalibrationBench", 189);
    if (!started.ready)
    {
        state.SkipWithError("the program did not start");
        return;
    }
    SamplerController& sampler = started.sampler;
    for (const char* line : {"~MD:BS:SIM:CHAN_PRM 0,500,10000,100", "~MD:BS:SIM:CHAN_PRM 1,500,10000,100",
                             "~MD:BS:SIM:ADD 0,100,0", "~MD:BS:SIM:ADD 0,1,0.1", "~MD:BS:SIM:ON 1",
                             "~MD:BS:CHAN_PRM 0,50,100,100,0", "~MD:BS:CHAN_PRM 1,50,100,100,0", "~MD:BS:CAL_EM 1",
                             "~MD:BS:VOLDIST 100", "~MD:CAL_REG 2"})
        (void)sampler.Ask(line);
    // The heads' thresholds follow their noise from the estimators' first decimation on (a second after
    // the start); a calibration before it sees the noise's own edges. One unmeasured calibration waits.
    (void)Calibrate(sampler);
    double worst = 0;
    int within = 0;
    for (auto _ : state)
    {
        const double measured = Calibrate(sampler);
        if (std::isnan(measured))
        {
            state.SkipWithError("the draw did not end");
            break;
        }
        const double deviation = std::fabs(measured - 100);
        worst = std::max(worst, deviation);
        within += deviation <= 1 ? 1 : 0;
    }
    state.counters["worst_deviation_percent"] = worst;
    state.counters["within_1_percent"] = within;
}

}  // namespace

BENCHMARK(SimulatedCalibrations)->Iterations(CALIBRATIONS)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
