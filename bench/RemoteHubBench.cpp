// The remote-service brokers of two programs on one hub: the round trip of a 20-byte wrapper from a test
// client through its broker, the bus and the hub to the other program's broker and test provider and
// back, beside the bare round trip of a 20-byte transfer between two bus stand-ins on the same hub in
// the same run. Both need the stand-ins of the test build; without them the benchmark is skipped.
#include "ChildProcess.h"
#include "PipePath.h"
#include "TestFolder.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int START_WAIT_MS = 20000;
constexpr int COUNT = 1000;

// The median and 99th percentile of the "PREFIX ... P50 P99" line that the stand-in prints after it
// was typed line; false when none comes.
bool Series(ChildProcess& node, const std::string& line, const std::string& prefix, double& median, double& tail)
{
    const size_t seen = node.Output().size();
    node.Type(line);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_WAIT_MS);
    size_t at = std::string::npos;
    // The output is read while the wait goes on; the line counts once it has ended.
    while ((at = node.Output().find(prefix + " ", seen)) == std::string::npos ||
           node.Output().find('\n', at) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        (void)node.WaitForOutputLine("never", 10);
    }
    std::istringstream words(node.Output().substr(at, node.Output().find('\n', at) - at));
    std::vector<std::string> fields;
    for (std::string field; words >> field;)
        fields.push_back(field);
    if (fields.size() < 3)
        return false;
    median = std::stod(fields[fields.size() - 2]);
    tail = std::stod(fields[fields.size() - 1]);
    return true;
}

std::unique_ptr<ChildProcess> Node(const char* program, const TestFolder& roots, const std::string& pipe,
                                   const std::string& type, const std::string& serial, const std::string& role)
{
    const std::string root = roots.Path() + "/" + serial;
    std::filesystem::create_directories(root);
    std::vector<std::string> arguments{"/ROOTDIR", root, "/PIPE", pipe, "/TYPE", type, "/SERIAL", serial};
    if (!role.empty())
        arguments.push_back(role);
    return std::make_unique<ChildProcess>(program, arguments);
}

void WrapperRoundTripThroughHub(benchmark::State& state)
{
    if (std::string(REMOTE_SERVICE_NODE).empty() || std::string(VELTO_BUS_NODE).empty())
    {
        state.SkipWithError("built without the stand-ins (tests off)");
        return;
    }
    const std::string pipe = "Bench-" + std::to_string(getpid()) + "-remotehub";
    ChildProcess hub(VELTO_HUB, {"/PIPE", pipe});
    hub.WaitForOutputLine("VeltoHub: listening on " + PipePath(pipe), 5000);
    const TestFolder roots("RemoteHubBench");
    auto client = Node(REMOTE_SERVICE_NODE, roots, pipe, "P5160K", "DEAAB00022", "");
    auto provider = Node(REMOTE_SERVICE_NODE, roots, pipe, "P5160K", "DEAAB00021", "/PROVIDER");
    auto pinger = Node(VELTO_BUS_NODE, roots, pipe, "G1234A", "DEAAB12350", "/QUIET");
    auto echo = Node(VELTO_BUS_NODE, roots, pipe, "G1234A", "DEAAB12351", "/ECHO");
    if (!client->WaitForOutputLine("offered P5160K:DEAAB00021", START_WAIT_MS))
    {
        state.SkipWithError("the client's broker did not learn the service");
        return;
    }
    client->Type("connect P5160K:DEAAB00021");
    if (!client->WaitForOutputText(" for 1\n", START_WAIT_MS) || client->Output().find("rsid 0 for 1") != std::string::npos)
    {
        state.SkipWithError("no connection");
        return;
    }
    // The bare transfer goes to the echo's node number, which the pinger reports.
    if (!pinger->WaitForOutputText(" G1234A:DEAAB12351\n", START_WAIT_MS))
    {
        state.SkipWithError("the bus stand-ins did not see each other");
        return;
    }
    const std::string& seen = pinger->Output();
    const size_t line = seen.rfind("node ", seen.find(" G1234A:DEAAB12351\n"));
    const std::string echoNode = seen.substr(line + 5, seen.find(' ', line + 5) - line - 5);

    std::vector<double> medians, tails, bareMedians, bareTails;
    for (auto _ : state)
    {
        double median = 0, tail = 0;
        if (!Series(*client, "ping " + std::to_string(COUNT), "ping", median, tail))
        {
            state.SkipWithError("the wrappers did not come back");
            break;
        }
        state.SetIterationTime(median / 1e6);
        medians.push_back(median);
        tails.push_back(tail);
        if (Series(*pinger, "ping " + echoNode + " " + std::to_string(COUNT) + " 20", "ping", median, tail))
        {
            bareMedians.push_back(median);
            bareTails.push_back(tail);
        }
    }
    const auto middle = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["p50_us"] = middle(medians);
    state.counters["p99_us"] = middle(tails);
    state.counters["bare_p50_us"] = middle(bareMedians);
    state.counters["bare_p99_us"] = middle(bareTails);
    for (ChildProcess* node : {client.get(), provider.get(), pinger.get(), echo.get()})
        node->Type("quit");
    hub.Signal(SIGTERM);
    hub.WaitForEnd(5000);
}
BENCHMARK(WrapperRoundTripThroughHub)->UseManualTime()->Iterations(5);
}  // namespace

BENCHMARK_MAIN();
