// Start and stop of the firmware: from CoreManagement::Start until every INIT phase is done, and from
// CoreManagement::Stop until every core has ended. Once with the program's own cores, once without the
// sampler core's main (what it adds to the phases). Then the program's cores left running for ten
// minutes (PELKO_SIGNAL_WATCH_S seconds when set) with the OS model's signal counters on: the live signals
// of every class after the start has settled and at the end, and the classes whose count moved (each
// printed). Beside them, a bare relay of plain threads with the program's counts of processes, phase hand-offs and ends: what the
// same sequence of thread starts, wakes and ends costs on this machine with no work at all.
#include "BareMailbox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CmdLineParams.h"
#include "FileSystem.h"
#include "MultiCoreManagement.h"
#include "SamplerMainMaker.h"
#include "ServiceSlot.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "TraceOS.h"

namespace
{
using Clock = std::chrono::steady_clock;

// The cores a start runs with: the benchmark's argument.
enum Cores : int64_t
{
    PROGRAM_CORES = 1,
    PROGRAM_CORES_WITHOUT_SAMPLER_MAIN = 2
};

// One start and stop per iteration on one root folder, fresh for the benchmark; timeStart selects which
// half is timed.
void runStartStop(benchmark::State& state, bool timeStart)
{
    char pattern[] = "/tmp/CoreManagementBenchXXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    SetFileSystemRoot((folder + "/").c_str());
    SetCmdLineParams("CoreManagementBench /NOCAP /TYPE P5160K");
    std::optional<ServiceSlot<SamplerMainMaker>::ScopedInstall> noSamplerMain;
    if (state.range(0) == PROGRAM_CORES_WITHOUT_SAMPLER_MAIN)
        noSamplerMain.emplace(nullptr);
    for (auto _ : state)
    {
        HostCoreManagement coreManagement;
        const Clock::time_point started = Clock::now();
        coreManagement.Start();
        const Clock::time_point initDone = Clock::now();
        coreManagement.Stop();
        const Clock::time_point ended = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(timeStart ? initDone - started : ended - initDone).count());
    }
    std::filesystem::remove_all(folder);
}

void BM_StartUntilAllInitPhasesDone(benchmark::State& state)
{
    runStartStop(state, true);
}
void BM_StopUntilEveryCoreEnded(benchmark::State& state)
{
    runStartStop(state, false);
}
BENCHMARK(BM_StartUntilAllInitPhasesDone)
    ->Arg(PROGRAM_CORES)
    ->Arg(PROGRAM_CORES_WITHOUT_SAMPLER_MAIN)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_StopUntilEveryCoreEnded)
    ->Arg(PROGRAM_CORES)
    ->Arg(PROGRAM_CORES_WITHOUT_SAMPLER_MAIN)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The live signals of every class slot the OS model counts.
std::vector<int32_t> liveSignals()
{
    std::vector<int32_t> counts(TraceOS::CLASS_SLOTS);
    for (uint32_t slot = 0; slot < TraceOS::CLASS_SLOTS; ++slot)
        counts[slot] = TraceOS::GetLiveCount(slot);
    return counts;
}

int64_t sum(const std::vector<int32_t>& counts)
{
    int64_t total = 0;
    for (int32_t count : counts)
        total += count;
    return total;
}

void BM_SignalCountsAfterTenMinutes(benchmark::State& state)
{
    // The robot's start-up delay, its initialisation and the cores' first reports are over by then.
    constexpr int SETTLE_SECONDS = 30;
    const char* given = std::getenv("PELKO_SIGNAL_WATCH_S");
    const int watchSeconds = given != nullptr ? std::atoi(given) : 600;
    char pattern[] = "/tmp/CoreManagementBenchXXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    SetFileSystemRoot((folder + "/").c_str());
    SetCmdLineParams("CoreManagementBench /NOCAP /TYPE P5160K");
    for (auto _ : state)
    {
        TraceOS::Start(true);
        HostCoreManagement coreManagement;
        coreManagement.Start();
        std::this_thread::sleep_for(std::chrono::seconds(SETTLE_SECONDS));
        const std::vector<int32_t> start = liveSignals();
        std::this_thread::sleep_for(std::chrono::seconds(watchSeconds));
        const std::vector<int32_t> end = liveSignals();
        int moved = 0;
        for (uint32_t slot = 0; slot < TraceOS::CLASS_SLOTS; ++slot)
            if (start[slot] != end[slot])
            {
                ++moved;
                const SignalType* type = SignalRegistry::instance().find(slot, SignalRegistry::LIST_ALL);
                std::fprintf(stderr, "signal class %u (%s): %d live after the start, %d at the end\n", slot,
                             type != nullptr ? type->getName() : "?", start[slot], end[slot]);
            }
        state.counters["live_signals_start"] = static_cast<double>(sum(start));
        state.counters["live_signals_end"] = static_cast<double>(sum(end));
        state.counters["classes_moved"] = moved;
        state.counters["watch_s"] = watchSeconds;
        coreManagement.Stop();
        TraceOS::Start(false);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SignalCountsAfterTenMinutes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The program's cores, counted in a traced start and stop: about 100 processes; a START hands its init
// signal on about 600 times (six phases through the processes in turn and back), a STOP its deinit
// signal 426 times (six phases through the about 70 processes that take them), then ends the processes
// one at a time.
constexpr int PROCESSES = 100;
constexpr int PHASES = 6;
constexpr int STOP_PHASE_RECEIVERS = 70;

// Plain threads that each wait for a token in a mailbox of their own and hand it to the next one, the
// last of a phase back to the caller; a negative token ends the thread.
class BareRelay
{
public:
    BareRelay() : boxes(PROCESSES + 1)
    {
        for (auto& box : boxes)
            box = std::make_unique<BareMailbox>();
    }
    ~BareRelay()
    {
        endAll();
    }
    void startAll()
    {
        for (int index = 0; index < PROCESSES; ++index)
            threads.emplace_back([this, index] { run(index); });
    }
    // One phase through the first receivers threads, back to the caller.
    void phase(int receivers)
    {
        lastOfPhase = receivers - 1;
        post(0, 1);
        take(PROCESSES);
    }
    // Ends the threads one at a time, the last started first.
    void endAll()
    {
        while (!threads.empty())
        {
            post(static_cast<int>(threads.size()) - 1, -1);
            threads.back().join();
            threads.pop_back();
        }
    }

private:
    void post(int index, int token) { boxes[static_cast<size_t>(index)]->Post(token); }
    int take(int index) { return boxes[static_cast<size_t>(index)]->Take(); }
    void run(int index)
    {
        while (take(index) > 0)
            post(index == lastOfPhase ? PROCESSES : index + 1, 1);
    }

    std::vector<std::unique_ptr<BareMailbox>> boxes;
    std::vector<std::thread> threads;
    int lastOfPhase = 0;
};

void BM_BareRelayStart(benchmark::State& state)
{
    for (auto _ : state)
    {
        BareRelay relay;
        const Clock::time_point started = Clock::now();
        relay.startAll();
        for (int phase = 0; phase < PHASES; ++phase)
            relay.phase(PROCESSES);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
}
void BM_BareRelayStop(benchmark::State& state)
{
    for (auto _ : state)
    {
        BareRelay relay;
        relay.startAll();
        const Clock::time_point started = Clock::now();
        for (int phase = 0; phase < PHASES; ++phase)
            relay.phase(STOP_PHASE_RECEIVERS);
        relay.endAll();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
}
BENCHMARK(BM_BareRelayStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareRelayStop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
}  // namespace

BENCHMARK_MAIN();
