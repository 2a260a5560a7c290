// The fraction collectors of two programs on one hub as a cluster, on the real clock: the master's
// request "FRACCOL:CLUSTER:ACTIVE" on its collector core's controller, from the command until the
// slave's "ACT:FRACCOL:CLUSTER:ACTIVE?" answers the change (the activity goes to the slave and back in
// turn); beside it in the same run the bare round trip of one 10-byte message between two clients of a
// hub (a hub of its own, so that the programs never see the message); both as their median and 99th
// percentile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "CollectorCluster.h"
#include "PipePath.h"
#include "RoundTripSamples.h"
#include "SeqPacketSocket.h"
#include "WakeEvent.h"

namespace
{
using namespace CollectorClusterMembers;

constexpr int SWITCHES = 200;
constexpr int BARE_ROUND_TRIPS = 2000;
// Far beyond any switch; a switch that takes longer is lost.
constexpr auto SWITCH_BOUND = std::chrono::seconds(10);

// The slave's query until it answers wanted; false when the bound passes first.
bool SlaveAnswers(Member& slave, const std::string& wanted)
{
    const auto deadline = RoundTripSamples::Clock::now() + SWITCH_BOUND;
    while (slave.Ask("ACT:FRACCOL:CLUSTER:ACTIVE?") != wanted)
        if (RoundTripSamples::Clock::now() > deadline)
            return false;
    return true;
}

// One message from a client through the hub to the other, which sends it back the same way.
bool BareRoundTrips(RoundTripSamples& samples)
{
    const std::string pipe = "FractionClusterBench-bare-" + std::to_string(::getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    SeqPacketSocket here = SeqPacketSocket::Connect(PipePath(pipe));
    SeqPacketSocket there = SeqPacketSocket::Connect(PipePath(pipe));
    WakeEvent never;
    uint8_t buffer[16];
    // The hub's "online" to each.
    if (here.Receive(buffer, sizeof(buffer), never) <= 0 || there.Receive(buffer, sizeof(buffer), never) <= 0)
        return false;
    const uint8_t message[10] = {0x66, 0x68};
    for (int i = 0; i < BARE_ROUND_TRIPS; ++i)
    {
        const auto begin = RoundTripSamples::Clock::now();
        here.Send(message, sizeof(message));
        if (there.Receive(buffer, sizeof(buffer), never) != static_cast<int>(sizeof(message)))
            return false;
        there.Send(buffer, sizeof(message));
        if (here.Receive(buffer, sizeof(buffer), never) != static_cast<int>(sizeof(message)))
            return false;
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    StopHub(hub);
    return true;
}

void ActivitySwitchToTheSlave(benchmark::State& state)
{
    CollectorCluster cluster("FractionClusterBench", 228);
    std::string master;
    std::string slave;
    if (!cluster.Opened() || !cluster.KnowEachOther() || !cluster.Form(master, slave))
    {
        state.SkipWithError("the cluster did not form");
        return;
    }
    RoundTripSamples switches(SWITCHES);
    bool toSlave = false;
    for (auto _ : state)
    {
        toSlave = !toSlave;
        const std::string request = std::string("FRACCOL:CLUSTER:ACTIVE ") + (toSlave ? "2" : "1");
        const auto begin = RoundTripSamples::Clock::now();
        if (cluster.Master().Ask(request) != "RA 00000 " + request ||
            !SlaveAnswers(cluster.Slave(), std::string("RA 00000 ACT:FRACCOL:CLUSTER:ACTIVE ") + (toSlave ? "-1" : "-2")))
        {
            state.SkipWithError("the slave did not see the switch");
            return;
        }
        switches.Add(RoundTripSamples::Clock::now() - begin);
    }
    switches.Report(state, "switch_");
    RoundTripSamples bare(BARE_ROUND_TRIPS);
    if (!BareRoundTrips(bare))
        state.SkipWithError("the bare round trip through the hub failed");
    bare.Report(state, "bare_hub_");
}
}  // namespace

BENCHMARK(ActivitySwitchToTheSlave)->Iterations(SWITCHES)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
