// The sequencer's counters and polling in one process:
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

#include "CoreConfiguration.h"
#include "CosyProcesses.h"
#include "CounterManager.h"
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
constexpr int INCREMENTS_PER_ITERATION = 10000;
constexpr int SAMPLE_MS = 2000;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("CosyBenchRunner", body, block);
    (void)WaitUntil([&] { return process.Finished(); });
}

// A block with a parser and the sequencer's processes, taken through the INIT phases.
class SequencerBlock
{
public:
    SequencerBlock() : block(OSUtil::CreateBlock("CosyBench", 0, "", true))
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
    ~SequencerBlock()
    {
        InBlock(block, [&] { processes.reset(); });
        parser.reset();
        initSignal->free();
        core.reset();
        OSUtil::KillBlock(block);
    }
    // Sends the instruction line and waits for its answer: whether it was accepted.
    bool Ask(const std::string& line)
    {
        bool accepted = false;
        InBlock(block, [&] {
            OSUtil::Send(new InstructionSignal(line), Parser::getPid());
            if (SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS))
                accepted = answer->isAccepted() != 0;
        });
        return accepted;
    }

    const int32_t block;

private:
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<CosyProcesses> processes;
};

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
    SequencerBlock sequencer;
    for (auto _ : state)
    {
        InBlock(sequencer.block, [] {
            for (int i = 0; i < INCREMENTS_PER_ITERATION; ++i)
                CounterUtil::inc(12, 0);
            // The read comes back once every increment before it is applied.
            CounterUtil::getValue(12);
            (void)ReceiveSignal<GetCounterSignal>(WAIT_UNTIL_BOUND_MS);
        });
    }
    state.counters["increments_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * INCREMENTS_PER_ITERATION, benchmark::Counter::kIsRate);
}
BENCHMARK(CounterIncrements)->Unit(benchmark::kMillisecond)->UseRealTime();

void DcpoPollingAMissingSync(benchmark::State& state)
{
    SequencerBlock sequencer;
    for (const char* line : {"COSY:NEW 5", "COSY:DCPO 5,500", "COSY:SEND 5,501"})
        if (!sequencer.Ask(line))
            state.SkipWithError(line);
    for (auto _ : state)
    {
        const double idle = coreShare();
        (void)sequencer.Ask("COSY:STRT 5");
        const double polling = coreShare();
        (void)sequencer.Ask("COSY:STOP 5");
        state.counters["idle_core_percent"] = idle * 100.0;
        state.counters["polling_core_percent"] = polling * 100.0;
        state.counters["dcpo_core_percent"] = (polling - idle) * 100.0;
    }
}
BENCHMARK(DcpoPollingAMissingSync)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
