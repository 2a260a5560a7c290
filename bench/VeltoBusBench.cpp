// The bus: messages per second through the hub and through one transfer's state machine, and the
// round trip of a single-message transfer between two firmware instances through the hub, beside a
// bare sequenced-packet ping-pong between two processes.

#include "ChildProcess.h"
#include "PipePath.h"
#include "SeqPacketSocket.h"
#include "TestFolder.h"
#include "VeltoRouterDataSig.h"
#include "WakeEvent.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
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
    for (auto _ : state)
    {
        const size_t seen = pinger.Output().size();
        pinger.Type("ping 1 " + std::to_string(COUNT) + " 7");
        size_t at = std::string::npos;
        while ((at = pinger.Output().find("ping ", seen)) == std::string::npos || pinger.Output().find('\n', at) == std::string::npos)
            pinger.WaitForOutputLine("never", 10);
        const std::string line = pinger.Output().substr(at, pinger.Output().find('\n', at) - at);
        const double microseconds = std::stod(line.substr(line.rfind(' ') + 1));
        state.SetIterationTime(microseconds / 1e6 / COUNT);
    }
    pinger.Type("quit");
    echo.Type("quit");
    hub.Signal(SIGTERM);
    hub.WaitForEnd(5000);
}
BENCHMARK(TransferRoundTripThroughHub)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

// A bare round trip of one 10-byte message between this process and a child that sends it back.
void BareSeqPacketPingPong(benchmark::State& state)
{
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
        here.Send(message, sizeof(message));
        here.Receive(buffer, sizeof(buffer), never);
    }
    here = SeqPacketSocket();
    waitpid(child, nullptr, 0);
}
BENCHMARK(BareSeqPacketPingPong)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
