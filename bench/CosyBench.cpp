// The sequencer on a timer server with its 4 ms beat:
// - the repeat loop: a list whose REPT of 10,000 passes runs an IPAR of "~FORCE:REPLY" in every pass,
//   each pass a round trip to the sync manager and one to the instruction's owner;
// - how long "COSY:WAIT 5,1.00" takes from the list's start to its end, in real time, the starts spread
//   over the phases of the 100 ms grid the clocks' timers tick on;
// - counter increments through the block's counter manager (CounterUtil::inc), per second;
// - the CPU that one list takes while its DCPO element polls a sync that never comes, beside the same
//   block idle;
// - the CPU of 64 lists that each wait on their running clock, beside the same block with no list
//   running, sampled over 5 s each;
// - the element rate of a list of 1,000 IPAR (or ISEQ) elements of "~FORCE:REPLY";
// - one distribution of a sync by the sync manager while it holds 10,000 syncs in its history and
//   1,000 parked waits, none of which the sync answers.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "Cosy.h"
#include "CosyEndSignal.h"
#include "CosyProcesses.h"
#include "CounterSignals.h"
#include "CounterUtil.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InstructionSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "SignalHandle.h"
#include "SyncManager.h"
#include "SyncManagerSignals.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "WaitUntil.h"

namespace
{
constexpr int PASSES = 10000;
constexpr int32_t WAIT_MS = 60000;
constexpr int LIST_COUNT = 64;
constexpr int SAMPLE_SECONDS = 5;
constexpr int INCREMENTS_PER_ITERATION = 10000;
constexpr int ELEMENTS = 1000;
constexpr int32_t FIRST_HISTORY_SYNC = 80000;
constexpr int HISTORY_SYNCS = 10000;
constexpr int PARKED_WAITS = 1000;
constexpr int DISTRIBUTIONS_PER_ITERATION = 1000;

using SteadyClock = std::chrono::steady_clock;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("CosyBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

// A block with a parser and the sequencer, taken through its INIT phases; the timer server drives the
// clocks in real time.
class BenchBlock
{
public:
    BenchBlock() : server("TimerServer", 18, 3000), block(OSUtil::CreateBlock("CosyBench", 0, "", true))
    {
        server.start();
        TimeBaseInterrupt::setTargetPid(server.getPid());
        OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
        InBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("CosyBenchCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            parser->Start();
            processes = std::make_unique<CosyProcesses>();
            AppProcess::SetInitSignal(nullptr);
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    ~BenchBlock()
    {
        InBlock(block, [&] { processes.reset(); });
        parser.reset();
        initSignal->free();
        core.reset();
        OSUtil::KillBlock(block);
        (void)OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE);
    }
    // Sends the line to the parser and waits for its answer.
    void Line(const std::string& line)
    {
        InBlock(block, [&] {
            OSUtil::Send(new InstructionSignal(line), Parser::getPid());
            (void)ReceiveSignal<InstructionSignal>(WAIT_MS);
        });
    }
    // Runs body in a process of the block.
    void Within(const std::function<void()>& body) { InBlock(block, body); }
    // Starts the list and waits until it has ended.
    void Run(const std::string& name)
    {
        InBlock(block, [&] {
            Cosy::startList(name, 0, new CosyEndSignal());
            (void)ReceiveSignal<CosyEndSignal>(WAIT_MS);
        });
    }

private:
    TimerServer server;
    TimeBaseInterrupt beat;
    const int32_t block;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<CosyProcesses> processes;
};

void RepeatedInstruction(benchmark::State& state)
{
    BenchBlock bench;
    bench.Line("COSY:NEW 5");
    bench.Line("COSY:REPT 5," + std::to_string(PASSES));
    bench.Line("COSY:IPAR 5,'~FORCE:REPLY \"RA\",0'");
    bench.Line("COSY:ERPT 5");
    for (auto _ : state)
        bench.Run("5");
    state.counters["passes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PASSES, benchmark::Counter::kIsRate);
}
BENCHMARK(RepeatedInstruction)->Unit(benchmark::kMillisecond)->UseRealTime();

void WaitOneSecondInRealTime(benchmark::State& state)
{
    BenchBlock bench;
    bench.Line("COSY:NEW 5");
    bench.Line("COSY:WAIT 5,1.00");
    double shortest = 1e9;
    double longest = 0.0;
    // A run ends on a tick of the grid; the pause before the next start moves its phase on by 10 ms.
    int phaseMs = 0;
    for (auto _ : state)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(phaseMs));
        phaseMs = (phaseMs + 10) % 100;
        const SteadyClock::time_point start = SteadyClock::now();
        bench.Run("5");
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        state.SetIterationTime(seconds);
        shortest = std::min(shortest, seconds);
        longest = std::max(longest, seconds);
    }
    state.counters["shortest_s"] = shortest;
    state.counters["longest_s"] = longest;
}
BENCHMARK(WaitOneSecondInRealTime)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core the process used over the sample.
double cpuPercentOver(int seconds)
{
    const double before = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return (processCpuSeconds() - before) * 100.0 / seconds;
}

void SixtyFourIdleListsWithRunningClocks(benchmark::State& state)
{
    BenchBlock bench;
    for (auto _ : state)
    {
        const double baseline = cpuPercentOver(SAMPLE_SECONDS);
        for (int list = 1; list <= LIST_COUNT; ++list)
        {
            const std::string name = std::to_string(list);
            bench.Line("COSY:NEW " + name);
            bench.Line("COSY:WAIT " + name + ",100000.00");
            bench.Line("COSY:STRT " + name);
        }
        const double withLists = cpuPercentOver(SAMPLE_SECONDS);
        state.counters["baseline_cpu_percent"] = baseline;
        state.counters["lists_cpu_percent"] = withLists;
        state.counters["extra_cpu_percent"] = withLists - baseline;
        bench.Line("COSY:RSET");
    }
}
BENCHMARK(SixtyFourIdleListsWithRunningClocks)->Iterations(1)->Unit(benchmark::kSecond);
void CounterIncrements(benchmark::State& state)
{
    BenchBlock bench;
    for (auto _ : state)
    {
        bench.Within([] {
            for (int i = 0; i < INCREMENTS_PER_ITERATION; ++i)
                CounterUtil::inc(12, 0);
            // The read comes back once every increment before it is applied.
            CounterUtil::getValue(12);
            (void)ReceiveSignal<GetCounterSignal>(WAIT_MS);
        });
    }
    state.counters["increments_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * INCREMENTS_PER_ITERATION, benchmark::Counter::kIsRate);
}
BENCHMARK(CounterIncrements)->Unit(benchmark::kMillisecond)->UseRealTime();

void DcpoPollingAMissingSync(benchmark::State& state)
{
    BenchBlock bench;
    for (const char* line : {"COSY:NEW 5", "COSY:DCPO 5,500", "COSY:SEND 5,501"})
        bench.Line(line);
    for (auto _ : state)
    {
        const double idle = cpuPercentOver(SAMPLE_SECONDS);
        bench.Line("COSY:STRT 5");
        const double polling = cpuPercentOver(SAMPLE_SECONDS);
        bench.Line("COSY:STOP 5");
        state.counters["idle_core_percent"] = idle;
        state.counters["polling_core_percent"] = polling;
        state.counters["dcpo_core_percent"] = polling - idle;
    }
}
BENCHMARK(DcpoPollingAMissingSync)->Iterations(1)->Unit(benchmark::kSecond);

void InstructionElementRate(benchmark::State& state, const char* kind)
{
    BenchBlock bench;
    bench.Line("COSY:NEW 5");
    for (int element = 0; element < ELEMENTS; ++element)
        bench.Line(std::string("COSY:") + kind + " 5,'~FORCE:REPLY \"RA\",0'");
    for (auto _ : state)
        bench.Run("5");
    state.counters["elements_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * ELEMENTS, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(InstructionElementRate, IPAR, "IPAR")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(InstructionElementRate, ISEQ, "ISEQ")->Unit(benchmark::kMillisecond)->UseRealTime();

// Comes back once the sync manager has handled everything sent to it before.
void awaitSyncManager()
{
    const int32_t nothing = 0;
    (new CheckSyncSig(0, &nothing, 1, 0))->Send(SyncManager::pidOfBlock());
    (void)ReceiveSignal<CheckSyncSig>(WAIT_MS);
}

void SyncDistributionBesideAFullHistory(benchmark::State& state)
{
    BenchBlock bench;
    bench.Within([] {
        for (int sync = 0; sync < HISTORY_SYNCS; ++sync)
            Cosy::sendSync(FIRST_HISTORY_SYNC + sync, 0);
        // Waits for syncs that never come, each of its own consumer.
        for (int32_t wait = 1; wait <= PARKED_WAITS; ++wait)
        {
            const int32_t missing = FIRST_HISTORY_SYNC + HISTORY_SYNCS + wait;
            (new AwaitSyncsSig(wait, &missing, 1, AwaitSyncsSig::CONSUME, 0))->Send(SyncManager::pidOfBlock());
        }
        awaitSyncManager();
    });
    for (auto _ : state)
    {
        bench.Within([] {
            for (int sync = 0; sync < DISTRIBUTIONS_PER_ITERATION; ++sync)
                Cosy::sendSync(FIRST_HISTORY_SYNC + sync * (HISTORY_SYNCS / DISTRIBUTIONS_PER_ITERATION), 0);
            awaitSyncManager();
        });
    }
    state.counters["distributions_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * DISTRIBUTIONS_PER_ITERATION, benchmark::Counter::kIsRate);
    state.counters["time_per_distribution"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * DISTRIBUTIONS_PER_ITERATION,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SyncDistributionBesideAFullHistory)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
