// The sequencer in one process:
// - the repeat loop: a list whose REPT of 10,000 passes runs an IPAR of "~FORCE:REPLY" in every pass,
//   each pass a round trip to the sync manager and one to the instruction's owner;
// - counter increments through the block's counter manager (CounterUtil::inc), per second;
// - the CPU that one list takes while its DCPO element polls a sync that never comes, as a share of one
//   core, beside the same block idle.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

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
#include "Parser.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

namespace
{
constexpr int PASSES = 10000;
constexpr int32_t WAIT_MS = 60000;
constexpr int INCREMENTS_PER_ITERATION = 10000;
constexpr int SAMPLE_MS = 2000;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("CosyBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

// A block with a parser and the sequencer, taken through its INIT phases.
class BenchBlock
{
public:
    BenchBlock() : block(OSUtil::CreateBlock("CosyBench", 0, "", true))
    {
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
    }
    // Sends the line to the parser and waits for its answer.
    void Line(const std::string& line)
    {
        InBlock(block, [&] {
            OSUtil::Send(new InstructionSignal(line), Parser::getPid());
            (void)ReceiveSignal<InstructionSignal>(WAIT_MS);
        });
    }
    // Starts the list and waits until it has ended.
    void Run(const std::string& name)
    {
        InBlock(block, [&] {
            Cosy::startList(name, 0, new CosyEndSignal());
            (void)ReceiveSignal<CosyEndSignal>(WAIT_MS);
        });
    }

    const int32_t block;

private:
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

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The share of one core that the process takes over the sample.
double coreShare()
{
    const double before = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(SAMPLE_MS));
    return (processCpuSeconds() - before) / (SAMPLE_MS / 1000.0);
}

void CounterIncrements(benchmark::State& state)
{
    BenchBlock bench;
    for (auto _ : state)
    {
        InBlock(bench.block, [] {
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
        const double idle = coreShare();
        bench.Line("COSY:STRT 5");
        const double polling = coreShare();
        bench.Line("COSY:STOP 5");
        state.counters["idle_core_percent"] = idle * 100.0;
        state.counters["polling_core_percent"] = polling * 100.0;
        state.counters["dcpo_core_percent"] = (polling - idle) * 100.0;
    }
}
BENCHMARK(DcpoPollingAMissingSync)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
