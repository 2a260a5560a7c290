// A position cluster of the universal valves of three programs on one hub, on the real clock: the
// master's host command "POS" over port 9100, from the command until the master's client has ended the
// cluster's switch, which it does once every member's valve has switched (the valves switch between two
// positions), as the median and 99th percentile of its rounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "RoundTripSamples.h"
#include "RunningHost.h"
#include "ValveCluster.h"

namespace
{
using namespace ValveClusterMembers;

constexpr int SWITCHES = 200;

void ClusterSwitchOfThreeValves(benchmark::State& state)
{
    ValveCluster cluster("PositionClusterBench");
    bool formed = cluster.Opened();
    for (auto& member : cluster.members)
        formed = formed && member->TraceCluster() &&
                 member->AskUntil("ACT:POS?", "RA 00000 ACT:POS 1") == "RA 00000 ACT:POS 1";
    if (!formed || !cluster.Form())
    {
        state.SkipWithError("the cluster did not form");
        return;
    }
    Member& master = cluster.Master();
    RoundTripSamples switches(SWITCHES);
    int position = 2;
    for (auto _ : state)
    {
        position = position == 2 ? 3 : 2;
        const std::string command = "POS " + std::to_string(position);
        const size_t from = master.host.Program().ErrorOutput().size();
        const auto begin = RoundTripSamples::Clock::now();
        if (master.Ask(command) != "RA 00000 " + command ||
            !master.host.Program().WaitForErrorTextAfter("changes state from switching to idle", from))
        {
            state.SkipWithError("the switch got no answer");
            return;
        }
        switches.Add(RoundTripSamples::Clock::now() - begin);
    }
    for (auto& member : cluster.members)
        if (member->Ask("ACT:POS?") != "RA 00000 ACT:POS " + std::to_string(position))
            state.SkipWithError("a member is not where the cluster switched to");
    switches.Report(state, "cluster_switch_");
}
}  // namespace

BENCHMARK(ClusterSwitchOfThreeValves)->Iterations(SWITCHES)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
