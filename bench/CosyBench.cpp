// The sequencer's repeat loop: a list whose REPT of 10,000 passes runs an IPAR of "~FORCE:REPLY"
// in every pass, each pass a round trip to the sync manager and one to the instruction's owner.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "AppProcess.h"
#include "CoreConfiguration.h"
#include "Cosy.h"
#include "CosyEndSignal.h"
#include "CosyProcesses.h"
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

private:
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
}  // namespace

BENCHMARK_MAIN();
