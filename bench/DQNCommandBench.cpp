// The connector's commands as a controller feels them: "GPO0 1" on an IN unit over port 9100 of the
// headless program, which the parameter handler takes and distributes to the connector process, beside
// "ACT:DQN:MODE?", which the connector process answers itself; each as the median and 99th percentile of
// its round trips.
#include <benchmark/benchmark.h>

#include <string>

#include "RoundTripSamples.h"
#include "RunningHost.h"
#include "TestFolder.h"

namespace
{
constexpr int ROUND_TRIPS = 5000;
constexpr int WARM_UP = 200;

void ConnectorCommand(benchmark::State& state, const std::string& line)
{
    const TestFolder root("DQNCommandBench");
    RunningHost host(root, 30);
    if (!host.Ready())
    {
        state.SkipWithError("the program did not start");
        return;
    }
    HostController controller(host);
    const uint16_t unit = controller.OpenOnceKnown(RunningHost::FIRST_CORE_TYPE, "IN");
    if (unit == HostController::REFUSED || controller.Ask(unit, line).empty())
    {
        state.SkipWithError("no answer on the IN unit");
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
BENCHMARK_CAPTURE(ConnectorCommand, OutputSetting, std::string("GPO0 1"))
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ROUND_TRIPS)
    ->UseRealTime();
BENCHMARK_CAPTURE(ConnectorCommand, ModeQuery, std::string("ACT:DQN:MODE?"))
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ROUND_TRIPS)
    ->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
