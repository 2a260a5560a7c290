// The sampler core's command round trip that a controller feels over port 9100 of the headless program:
// "SAMPLE:POS?", a query the sampler device answers from its state; "SERVICE:SV:PUTONE", answered at once
// while the selection valves' switching it queued runs; and "SERVICE:NEEDLE:TO:HOME", answered at once
// while the needle's move it queued runs (and, with the bed not yet configured, fails). Each as the
// median and 99th percentile of its rounds.
#include <benchmark/benchmark.h>

#include <string>

#include "RoundTripSamples.h"
#include "RunningHost.h"
#include "TestFolder.h"

namespace
{
constexpr int ROUND_TRIPS = 2000;
// Round trips before the measured ones, so that the caches and the scheduler have settled.
constexpr int WARM_UP = 100;

void SamplerRoundTrip(benchmark::State& state, const std::string& line)
{
    const TestFolder root("SamplerCoreBench");
    RunningHost host(root, 60 + static_cast<unsigned>(state.range(0)));
    if (!host.Ready())
    {
        state.SkipWithError("the program did not start");
        return;
    }
    HostController controller(host);
    const uint16_t unit = controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
    if (unit == HostController::REFUSED || controller.Ask(unit, "~TRIG 4").empty())
    {
        state.SkipWithError("no answer on the sampler core's IN unit");
        return;
    }
    for (int trip = 0; trip < WARM_UP; ++trip)
        (void)controller.Ask(unit, line);
    RoundTripSamples samples(ROUND_TRIPS);
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        if (controller.Ask(unit, line).empty())
        {
            state.SkipWithError("an instruction got no answer");
            break;
        }
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    samples.Report(state);
}
}  // namespace

BENCHMARK_CAPTURE(SamplerRoundTrip, SAMPLE_POS_QUERY, std::string("SAMPLE:POS?"))
    ->Arg(0)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SamplerRoundTrip, SERVICE_SV_PUTONE, std::string("SERVICE:SV:PUTONE 1,0,1,1"))
    ->Arg(1)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SamplerRoundTrip, SERVICE_NEEDLE_TO_HOME, std::string("SERVICE:NEEDLE:TO:HOME"))
    ->Arg(2)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
