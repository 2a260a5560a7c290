// A sync across the bus between two programs on one hub, beside a bare SOCK_SEQPACKET ping-pong in the
// same run. Program A's list sends sync 100; program B's list waits for it and then, as its next step,
// sends sync 200. A third client of the hub sees both on the bus: the time from A's sync until B's
// follows is the travel of A's sync to B and through B's waiting list to its next step (B's way back to
// the bus stands in for A's way from its list to the bus). The programs are driven over their command
// ports, whose answers are not part of the figure.
// Beside it, without the hub: 64 lists of 20 element lines each defined over one program's command port,
// one line per round trip (the lists go round the places the program's built-in lists leave free), beside
// as many round trips of a query.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "PipePath.h"
#include "RunningHost.h"
#include "SyncChannelClient.h"
#include "TestFolder.h"

namespace
{
constexpr int ROUND_TRIPS = 100;
constexpr int PINGS = 1000;
constexpr auto WARM_UP_SETTLE = std::chrono::milliseconds(300);
constexpr int LISTS = 64;
constexpr int LINES_PER_LIST = 20;

using Clock = std::chrono::steady_clock;

double medianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

void BareSeqpacketPingPong(benchmark::State& state)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0)
    {
        state.SkipWithError("socketpair");
        return;
    }
    std::thread echo([&] {
        char message[8];
        ssize_t count = 0;
        while ((count = recv(ends[1], message, sizeof message, 0)) > 0)
            (void)send(ends[1], message, static_cast<size_t>(count), 0);
    });
    std::vector<double> oneWay;
    for (auto _ : state)
    {
        for (int ping = 0; ping < PINGS; ++ping)
        {
            char message[8] = {};
            const auto begin = Clock::now();
            (void)send(ends[0], message, sizeof message, 0);
            (void)recv(ends[0], message, sizeof message, 0);
            oneWay.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / 2);
        }
    }
    shutdown(ends[0], SHUT_RDWR);
    echo.join();
    close(ends[0]);
    close(ends[1]);
    state.counters["median_one_way_ms"] = medianMs(oneWay);
}
BENCHMARK(BareSeqpacketPingPong)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Program
{
    Program(const TestFolder& root, unsigned address, const std::string& pipe, const std::string& serial)
        : host(root, address, {"/PIPE", pipe}, serial), controller(host),
          unit(controller.Open(RunningHost::FIRST_CORE_TYPE, "IN"))
    {
    }
    std::string Ask(const std::string& line) { return controller.Ask(unit, line); }
    bool Idle() { return Ask("COSY:STAT?") == "RA 00000 COSY:STAT 0"; }

    RunningHost host;
    HostController controller;
    const uint16_t unit;
};

// Asks until the program's lists have ended; false after 10 s.
bool awaitIdle(Program& program)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!program.Idle())
        if (Clock::now() > deadline)
            return false;
    return true;
}

void SyncAcrossTheHub(benchmark::State& state)
{
    static int run = 0;
    const std::string pipe = "CosyBusBench-" + std::to_string(getpid()) + "-" + std::to_string(++run);
    ChildProcess hub(VELTO_HUB, {"/PIPE", pipe});
    if (!hub.WaitForOutputLine("VeltoHub: listening on " + PipePath(pipe)))
    {
        state.SkipWithError("no hub");
        return;
    }
    SyncChannelClient observer(pipe);
    TestFolder rootA("CosyBusBenchA");
    TestFolder rootB("CosyBusBenchB");
    Program a(rootA, 158, pipe, "DEAAB09158");
    Program b(rootB, 159, pipe, "DEAAB09159");
    for (const char* line : {"COSY:NEW 7", "COSY:SYNC 7,100", "COSY:SEND 7,200"})
        (void)b.Ask(line);
    for (const char* line : {"COSY:NEW 8", "COSY:SEND 8,100"})
        (void)a.Ask(line);
    // The programs have found each other once one sync has gone through.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    (void)b.Ask("COSY:STRT 7");
    while (!b.Idle())
    {
        if (Clock::now() > deadline)
        {
            state.SkipWithError("the programs did not find each other");
            return;
        }
        (void)a.Ask("COSY:SND 100");
    }
    // The syncs A sent after the one that ended B's list are kept at B once they arrive: they are given
    // time to arrive and cleared, so that the first trip's list waits for A's.
    std::this_thread::sleep_for(WARM_UP_SETTLE);
    (void)b.Ask("COSY:CLR0 100");
    std::vector<double> oneWay;
    std::vector<double> commandToBus;
    for (auto _ : state)
    {
        for (int trip = 0; trip < ROUND_TRIPS; ++trip)
        {
            (void)b.Ask("COSY:STRT 7");
            const auto begin = Clock::now();
            (void)a.Ask("COSY:STRT 8");
            SyncChannelClient::Opening sent{};
            SyncChannelClient::Opening followed{};
            if (!observer.Await(begin, VELTO_NO_NODE, sent))
            {
                state.SkipWithError("A's sync did not reach the bus");
                return;
            }
            if (!observer.Await(sent.at, sent.node, followed))
            {
                state.SkipWithError("B's list did not follow A's sync");
                return;
            }
            oneWay.push_back(std::chrono::duration<double, std::milli>(followed.at - sent.at).count());
            commandToBus.push_back(std::chrono::duration<double, std::milli>(sent.at - begin).count());
            if (!awaitIdle(b) || !awaitIdle(a))
            {
                state.SkipWithError("a list did not end");
                return;
            }
        }
    }
    state.counters["median_one_way_ms"] = medianMs(oneWay);
    state.counters["median_command_to_bus_ms"] = medianMs(commandToBus);
    hub.Signal(SIGTERM);
    (void)hub.WaitForEnd();
}
BENCHMARK(SyncAcrossTheHub)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void SixtyFourListsDefinedOverLoopback(benchmark::State& state)
{
    TestFolder root("CosyBusBenchLists");
    RunningHost host(root, 198);
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    // The modules' built-in lists take places of the 64: the definitions go round the free ones, each
    // NEW of a name defined before replacing that list.
    int builtIn = 0;
    const std::string memory = controller.Ask(unit, "COSY:MEM?");
    if (std::sscanf(memory.c_str(), "RA 00000 COSY:MEM %*d,%*d,%d", &builtIn) != 1 || builtIn >= LISTS)
    {
        state.SkipWithError(("no free list place: " + memory).c_str());
        return;
    }
    for (auto _ : state)
    {
        for (int list = 0; list < LISTS; ++list)
        {
            const std::string name = std::to_string(1 + list % (LISTS - builtIn));
            (void)controller.Ask(unit, "COSY:NEW " + name);
            for (int line = 1; line < LINES_PER_LIST; ++line)
            {
                const std::string answer = controller.Ask(unit, "COSY:IPAR " + name + ",'~FORCE:REPLY \"RA\",0'");
                if (answer.rfind("RA 00000", 0) != 0)
                {
                    state.SkipWithError(("an element line was answered " + answer).c_str());
                    return;
                }
            }
        }
    }
    state.counters["lines"] = LISTS * LINES_PER_LIST;
    state.counters["built_in_lists"] = builtIn;
    // The same number of round trips of a query that changes nothing, for the port's own share.
    const auto begin = Clock::now();
    for (int line = 0; line < LISTS * LINES_PER_LIST; ++line)
        (void)controller.Ask(unit, "COSY:STAT?");
    state.counters["queries_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}
BENCHMARK(SixtyFourListsDefinedOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
