// The bus: messages per second through the hub and through one transfer's state machine, and the
// round trip of a single-message transfer between two firmware instances through the hub, beside a
// bare sequenced-packet ping-pong between two processes; the round trips as their median and 99th
// percentile too, quiet and beside busy loops on all cores but two (BUSY=<n> sets their number).

#include "BusyLoops.h"
#include "ChildProcess.h"
#include "PipePath.h"
#include "RoundTripSamples.h"
#include "SeqPacketSocket.h"
#include "TestFolder.h"
#include "VeltoRouterDataSig.h"
#include "WakeEvent.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string BenchPipe(const std::string& name)
{
    return "Bench-" + std::to_string(getpid()) + "-" + name;
}

// 10-byte messages from one client through the hub to another client.
void HubMessagesPerSecond(benchmark::State& state)
{
    const std::string pipe = BenchPipe("hub");
    ChildProcess hub(VELTO_HUB, {"/PIPE", pipe});
    if (!hub.WaitForOutputLine("VeltoHub: listening on " + PipePath(pipe), 5000))
    {
        state.SkipWithError("the hub did not start");
        return;
    }
    SeqPacketSocket sender = SeqPacketSocket::Connect(PipePath(pipe));
    SeqPacketSocket receiver = SeqPacketSocket::Connect(PipePath(pipe));
    WakeEvent never;
    uint8_t message[10] = {0x66, 0x68, 0x10};
    uint8_t buffer[16];
    // The hub's "online" to each.
    sender.Receive(buffer, sizeof(buffer), never);
    receiver.Receive(buffer, sizeof(buffer), never);
    constexpr int BURST = 64;
    for (auto _ : state)
    {
        for (int i = 0; i < BURST; ++i)
            sender.Send(message, sizeof(message));
        for (int i = 0; i < BURST; ++i)
            receiver.Receive(buffer, sizeof(buffer), never);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BURST);
    hub.Signal(SIGTERM);
    hub.WaitForEnd(5000);
}
BENCHMARK(HubMessagesPerSecond)->UseRealTime();

// The messages of a 255-byte block to one node, made by the sending transfer and taken by the
// receiving one, with the answers in between.
void TransferMessagesPerSecond(benchmark::State& state)
{
    std::vector<uint8_t> payload(255, 0x5A);
    int64_t messages = 0;
    for (auto _ : state)
    {
        VeltoRouterDataSig outbound(9, 3, 5, payload.data(), static_cast<uint16_t>(payload.size()));
        VeltoRouterDataSig inbound;
        outbound.SetUpOutbound();
        bool first = true;
        while (!outbound.IsComplete())
        {
            const VeltoMessage* message = outbound.GetMessage();
            if (message == nullptr)
                break;
            ++messages;
            if (first)
                inbound.SetUpInbound(*message);
            first = false;
            if (const VeltoMessage* answer = inbound.PutMessage(*message))
                outbound.HandleAnswer(VeltoMsgType(*answer), VeltoMsgByte1(*answer));
        }
        benchmark::DoNotOptimize(inbound.GetBuffer());
    }
    state.SetItemsProcessed(messages);
}
BENCHMARK(TransferMessagesPerSecond);

// Two firmware stand-ins on a hub: one sends a single-message transfer, the other sends it back.
void TransferRoundTripThroughHub(benchmark::State& state)
{
    const BusyLoops busy(state.range(0) != 0);
    if (std::string(VELTO_BUS_NODE).empty())
    {
        state.SkipWithError("built without the firmware stand-in (tests off)");
        return;
    }
    const std::string pipe = BenchPipe("roundtrip");
    ChildProcess hub(VELTO_HUB, {"/PIPE", pipe});
    hub.WaitForOutputLine("VeltoHub: listening on " + PipePath(pipe), 5000);
    // Each stand-in keeps its files in a folder of its own, which outlives it.
    const TestFolder pingerRoot("VeltoBusBench");
    const TestFolder echoRoot("VeltoBusBench");
    ChildProcess pinger(VELTO_BUS_NODE, {"/ROOTDIR", pingerRoot.Path(), "/PIPE", pipe, "/TYPE", "G1234A", "/SERIAL",
                                         "DEAAB12340", "/QUIET"});
    if (!pinger.WaitForOutputLine("connected 0", 20000))
    {
        state.SkipWithError("the first node got no number");
        return;
    }
    ChildProcess echo(VELTO_BUS_NODE, {"/ROOTDIR", echoRoot.Path(), "/PIPE", pipe, "/TYPE", "G1234A", "/SERIAL",
                                       "DEAAB12341", "/ECHO"});
    if (!pinger.WaitForOutputLine("node 1 G1234A:DEAAB12341", 20000))
    {
        state.SkipWithError("the nodes did not see each other");
        return;
    }
    // Long series: after the pause between two series every processor is idle and the first round trips
    // are many times slower; the bare ping-pong runs without pauses.
    constexpr int COUNT = 1000;
    std::vector<double> medians;
    std::vector<double> tails;
    for (auto _ : state)
    {
        const size_t seen = pinger.Output().size();
        pinger.Type("ping 1 " + std::to_string(COUNT) + " 7");
        size_t at = std::string::npos;
        while ((at = pinger.Output().find("ping ", seen)) == std::string::npos || pinger.Output().find('\n', at) == std::string::npos)
            pinger.WaitForOutputLine("never", 10);
        // "ping COUNT MICROSECONDS P50 P99"
        std::istringstream line(pinger.Output().substr(at, pinger.Output().find('\n', at) - at));
        std::string word;
        int count = 0;
        double microseconds = 0;
        double median = 0;
        double tail = 0;
        line >> word >> count >> microseconds >> median >> tail;
        state.SetIterationTime(microseconds / 1e6 / COUNT);
        medians.push_back(median);
        tails.push_back(tail);
    }
    // The median series' figures: each series gives the percentiles of its 1000 round trips.
    std::sort(medians.begin(), medians.end());
    std::sort(tails.begin(), tails.end());
    if (!medians.empty())
    {
        state.counters["p50_us"] = medians[medians.size() / 2];
        state.counters["p99_us"] = tails[tails.size() / 2];
    }
    pinger.Type("quit");
    echo.Type("quit");
    hub.Signal(SIGTERM);
    hub.WaitForEnd(5000);
}
BENCHMARK(TransferRoundTripThroughHub)
    ->Apply(BusyLoops::Arguments)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

// A bare round trip of one 10-byte message between this process and a child that sends it back.
void BareSeqPacketPingPong(benchmark::State& state)
{
    const BusyLoops busy(state.range(0) != 0);
    RoundTripSamples samples(static_cast<size_t>(state.max_iterations));
    SeqPacketSocket here, there;
    SeqPacketSocket::Pair(here, there);
    const pid_t child = fork();
    if (child == 0)
    {
        here = SeqPacketSocket();
        WakeEvent never;
        uint8_t buffer[16];
        int count = 0;
        while ((count = there.Receive(buffer, sizeof(buffer), never)) > 0)
            there.Send(buffer, static_cast<uint32_t>(count));
        _exit(0);
    }
    there = SeqPacketSocket();
    WakeEvent never;
    uint8_t message[10] = {0x66, 0x68};
    uint8_t buffer[16];
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        here.Send(message, sizeof(message));
        here.Receive(buffer, sizeof(buffer), never);
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    here = SeqPacketSocket();
    waitpid(child, nullptr, 0);
    samples.Report(state);
}
BENCHMARK(BareSeqPacketPingPong)
    ->Apply(BusyLoops::Arguments)
    ->Iterations(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
