// The command round trip that a controller feels: an instruction on an IN unit over port 9100 of the
// headless program and its answer, one after the other, beside a bare TCP request and answer of the same
// sizes between two threads of this benchmark, in the same run. "FRACCOL:SCHEME 1" and "~TESTPAR1 3" go
// through the parameter handler to their owners and back. "IDN?" is answered by the command
// protocol's parser; "TIME?" reaches the module core's owner and back; "~HW:SOLE:SWITCH" reaches the
// robot module, which queues the valve's action and answers at once, beside the same command with a
// valve device out of its range, which the parser refuses (the bare road); "ROBOT:TRANS:ALLOC" then
// "ROBOT:TRANS:DEALLOC", an allocation job and a release job of the robot's concurrent transport answered
// as each job ends, once the robot has initialised itself, beside two valve commands of the robot that
// the parser refuses. Each as the median and 99th percentile of its rounds (one line, or the pair),
// quiet and beside busy loops on all cores but two (BUSY=<n> sets their number).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "BusyLoops.h"
#include "RoundTripSamples.h"
#include "RunningHost.h"
#include "TestFolder.h"

namespace
{
constexpr int ROUND_TRIPS = 10000;
// Round trips before the measured ones, so that the caches and the scheduler have settled.
constexpr int WARM_UP = 200;
using Round = std::vector<std::string>;

// A round is the lines asked one after the other; with robotReady the rounds begin once the robot of the
// first module core has ended its initialisations (it holds itself meanwhile); with testMode the program
// starts in test mode.
void CommandRoundTrip(benchmark::State& state, const std::vector<std::string>& round, bool robotReady = false,
                      bool testMode = false)
{
    const BusyLoops busy(state.range(0) != 0);
    TestFolder root("CommandRoundTripBench");
    if (testMode)
        root.WriteTestModeFile();
    RunningHost host(root, 10 + static_cast<unsigned>(state.range(0)));
    if (!host.Ready())
    {
        state.SkipWithError("the program did not start");
        return;
    }
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    // Every line of the round, asked once: false when one gets no answer.
    const auto askRound = [&] {
        for (const std::string& line : round)
            if (controller.Ask(unit, line).empty())
                return false;
        return true;
    };
    if (unit == HostController::REFUSED || (robotReady && !EndTheStartUpWithTheRobotReady(controller, unit)) ||
        !askRound())
    {
        state.SkipWithError("no answer on the IN unit");
        return;
    }
    for (int trip = 0; trip < WARM_UP; ++trip)
        (void)askRound();
    RoundTripSamples samples(ROUND_TRIPS);
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        if (!askRound())
        {
            state.SkipWithError("an instruction got no answer");
            break;
        }
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    samples.Report(state);
}

// Reads count bytes; false when the connection ends first.
bool ReadAll(int socket, char* buffer, size_t count)
{
    for (size_t read = 0; read < count;)
    {
        const ssize_t received = ::recv(socket, buffer + read, count - read, 0);
        if (received <= 0)
            return false;
        read += static_cast<size_t>(received);
    }
    return true;
}

void NoDelay(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A request of a grant and an IN unit with "IDN?" and an answer of 64 bytes, as the program's.
void BareTcpRequestAnswer(benchmark::State& state)
{
    constexpr size_t REQUEST = 7 + 8;
    constexpr size_t ANSWER = 64;
    const BusyLoops busy(state.range(0) != 0);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        state.SkipWithError("no listening socket");
        ::close(listener);
        return;
    }
    std::thread answerer([listener] {
        const int peer = ::accept(listener, nullptr, nullptr);
        NoDelay(peer);
        char request[REQUEST];
        const char answer[ANSWER] = {};
        while (ReadAll(peer, request, sizeof request) && ::send(peer, answer, sizeof answer, MSG_NOSIGNAL) > 0)
        {
        }
        ::close(peer);
    });
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    NoDelay(client);
    const char request[REQUEST] = {};
    char answer[ANSWER];
    RoundTripSamples samples(ROUND_TRIPS);
    for (int trip = 0; connected && trip < WARM_UP; ++trip)
        (void)(::send(client, request, sizeof request, MSG_NOSIGNAL) > 0 && ReadAll(client, answer, sizeof answer));
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        if (!connected || ::send(client, request, sizeof request, MSG_NOSIGNAL) <= 0 ||
            !ReadAll(client, answer, sizeof answer))
        {
            state.SkipWithError("the bare answerer went away");
            break;
        }
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    answerer.join();
    ::close(listener);
    samples.Report(state);
}
}  // namespace

BENCHMARK_CAPTURE(CommandRoundTrip, IDN, Round{"IDN?"})
    ->Apply(BusyLoops::Arguments)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CommandRoundTrip, TIME, Round{"TIME?"})
    ->Apply(BusyLoops::Arguments)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
// A system variable of the fraction collection set through the parameter handler to its owner, beside
// the misc main's test parameter on the same road (both in test mode, which the test parameter needs).
BENCHMARK_CAPTURE(CommandRoundTrip, FRACCOL_SCHEME, Round{"FRACCOL:SCHEME 1"}, false, true)
    ->Apply(BusyLoops::Arguments)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CommandRoundTrip, TESTPAR1, Round{"~TESTPAR1 3"}, false, true)
    ->Apply(BusyLoops::Arguments)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
// The robot's valve switch 1,000 times, and the parser's refusal of the same command.
constexpr int VALVE_SWITCHES = 1000;
BENCHMARK_CAPTURE(CommandRoundTrip, HW_SOLE_SWITCH, Round{"~HW:SOLE:SWITCH 2,0,1"})
    ->Apply(BusyLoops::Arguments)
    ->Iterations(VALVE_SWITCHES)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CommandRoundTrip, HW_SOLE_SWITCH_REFUSED, Round{"~HW:SOLE:SWITCH 11,0,1"})
    ->Apply(BusyLoops::Arguments)
    ->Iterations(VALVE_SWITCHES)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
// The robot's allocation and release 1,000 times, and two valve commands that the parser refuses (the
// valve's state is 0 or 1).
constexpr int ALLOCATION_PAIRS = 1000;
BENCHMARK_CAPTURE(CommandRoundTrip, TRANS_ALLOC_DEALLOC, Round{"ROBOT:TRANS:ALLOC", "ROBOT:TRANS:DEALLOC"}, true)
    ->Apply(BusyLoops::Arguments)
    ->Iterations(ALLOCATION_PAIRS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CommandRoundTrip, TRANS_REFUSED_PAIR, Round{"ROBOT:FCVALVE 2", "ROBOT:FCVALVE 2"}, true)
    ->Apply(BusyLoops::Arguments)
    ->Iterations(ALLOCATION_PAIRS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BareTcpRequestAnswer)
    ->Apply(BusyLoops::Arguments)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK_MAIN();
