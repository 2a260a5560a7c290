// The remote-service broker in one program: the round trip of a 20-byte wrapper from a client through
// its broker, a stand-in bus that carries the message to the other node's broker, the provider and
// back; 100-byte wrappers on one socket inside one node; resident memory over connect and disconnect
// cycles. The stand-in bus is a process that hands each message on at once, so the figures are those
// of the brokers and the signal passing, without the bus's own transfer.
#include "ConnectSig.h"
#include "DisconnectSig.h"
#include "EchoProvider.h"
#include "PartnerMessageSig.h"
#include "RegServiceSig.h"
#include "RemoteBrokerHarness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <vector>

namespace
{
// Both ids are type and serial joined by a colon, the same strings RoundTripAcrossNodes passes
// separately to NodeEvent; change them together.
const std::string ID_A = "P5160K:DEAAB00001";
const std::string ID_B = "P5160K:DEAAB00002";

// A client that counts the wrappers and connect answers it receives.
class CountingClient : public RunnableObject
{
public:
    // Updates the state under the lock the waiters hold while testing it, so no wake-up is lost. A
    // signal of another type changes nothing, but is freed like the rest.
    void sigHandler(SigBase* signal) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (auto* answer = signalCast<ConnectSig>(signal))
            rsid = answer->rsid;
        else if (signalCast<PartnerMessageSig>(signal) != nullptr)
            ++received;
        changed.notify_all();
        signal->free();
    }
    // The count is a running total since construction, because received is never reset. Returns
    // false if it is not reached within 10 seconds.
    bool WaitFor(uint64_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return received >= count; });
    }
    // Returns 0 when no answer with a nonzero rsid came within 10 seconds, so callers can take 0
    // as no connection.
    uint16_t WaitForRsid()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10), [&] { return rsid != 0; });
        return rsid;
    }
    std::mutex lock;
    std::condition_variable changed;
    uint64_t received = 0;
    uint16_t rsid = 0;
};

// Registers the service at one broker, then connects a client through another, or through the same
// one if both pids are equal. The constructor blocks until the client has an rsid or its wait runs
// out.
struct Connection
{
    Connection(int32_t clientBroker, int32_t providerBroker, const std::string& moduleId)
        : providerProcess(provider, "EchoProvider"), clientProcess(client, "Client")
    {
        provider.broker = providerBroker;
        OSUtil::SendAs(new RegServiceSig("GPIO"), providerBroker, providerProcess.pid);
        OSUtil::SendAs(new ConnectSig("GPIO", moduleId), clientBroker, clientProcess.pid);
        rsid = client.WaitForRsid();
    }
    EchoProvider provider;
    CountingClient client;
    // The processes are declared after the objects they refer to, so they are destroyed first.
    ScopedProcess providerProcess;
    ScopedProcess clientProcess;
    uint16_t rsid = 0;
};

PartnerMessageSig* Wrapper(uint16_t rsid)
{
    auto* wrapper = new PartnerMessageSig();
    wrapper->rsid = rsid;
    return wrapper;
}

void RoundTripAcrossNodes(benchmark::State& state)
{
    BrokerNode a("BusA", 2, ID_A);
    BrokerNode b("BusB", 7, ID_B);
    a.bus.link(b.pid(), 7);
    b.bus.link(a.pid(), 2);
    // Each broker hears of its own node first, then of the other one.
    a.NodeEvent(VeltoGenericNetSig::KIND_CONNECTED, 2, "P5160K", "DEAAB00001");
    b.NodeEvent(VeltoGenericNetSig::KIND_CONNECTED, 7, "P5160K", "DEAAB00002");
    a.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, 7, "P5160K", "DEAAB00002");
    b.NodeEvent(VeltoGenericNetSig::KIND_NEW_NODE, 2, "P5160K", "DEAAB00001");
    Connection connection(a.pid(), b.pid(), ID_B);
    if (connection.rsid == 0)
    {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<double> times;
    uint64_t count = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        OSUtil::SendAs(Wrapper(connection.rsid), a.pid(), connection.clientProcess.pid);
        // Waiting for each reply before the next send keeps a single wrapper in flight, so the
        // time holds no queueing behind earlier ones.
        connection.client.WaitFor(++count);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With the fixed 2000 iterations these are the sorted samples at index 1000 and 1980.
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p99_us"] = times[times.size() * 99 / 100];
}
BENCHMARK(RoundTripAcrossNodes)->UseRealTime()->Iterations(2000);

void WrappersInsideOneNode(benchmark::State& state)
{
    BrokerNode a("BusA", 3, ID_A);
    Connection connection(a.pid(), a.pid(), ID_A);
    // A whole burst is sent before the wait, so this measures throughput rather than latency;
    // after three iterations the awaited total is 192.
    constexpr int BURST = 64;
    uint64_t count = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < BURST; ++i)
            OSUtil::SendAs(Wrapper(connection.rsid), a.pid(), connection.clientProcess.pid);
        count += BURST;
        connection.client.WaitFor(count);
    }
    state.SetItemsProcessed(static_cast<int64_t>(count));
}
BENCHMARK(WrappersInsideOneNode)->UseRealTime();

// Scans the Linux status file word by word and takes the number after the label; 0 if the label is
// not found.
long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
    {
        if (word == "VmRSS:")
        {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}

void ConnectDisconnectCycles(benchmark::State& state)
{
    BrokerNode a("BusA", 3, ID_A);
    EchoProvider provider;
    ScopedProcess providerProcess(provider, "EchoProvider");
    provider.broker = a.pid();
    OSUtil::SendAs(new RegServiceSig("GPIO"), a.pid(), providerProcess.pid);
    CountingClient client;
    ScopedProcess clientProcess(client, "Client");
    long before = 0;
    int cycle = 0;
    for (auto _ : state)
    {
        {
            std::lock_guard<std::mutex> guard(client.lock);
            // Without this reset WaitForRsid would return the previous cycle's rsid at once.
            client.rsid = 0;
        }
        OSUtil::SendAs(new ConnectSig("GPIO", ID_A), a.pid(), clientProcess.pid);
        const uint16_t rsid = client.WaitForRsid();
        OSUtil::SendAs(new DisconnectSig(rsid), a.pid(), clientProcess.pid);
        // The baseline is taken after 1000 cycles, leaving start-up allocations out; the counter
        // then covers the other 9000.
        if (++cycle == 1000)
            before = ResidentKilobytes();
    }
    state.counters["rss_growth_kB"] = static_cast<double>(ResidentKilobytes() - before);
}
// The iteration count must stay above 1000, or the baseline stays 0 and the counter shows the
// whole resident size.
BENCHMARK(ConnectDisconnectCycles)->UseRealTime()->Iterations(10000);
}  // namespace

BENCHMARK_MAIN();
