// The sequencer's clocks in real time, on a timer server with its 4 ms beat:
// - how long "COSY:WAIT 5,1.00" takes from the list's start to its end;
// - the CPU of 64 lists that each wait on their running clock, beside the same block with no list
//   running, sampled over 5 s each.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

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
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "WaitUntil.h"

namespace
{
using SteadyClock = std::chrono::steady_clock;

constexpr int LIST_COUNT = 64;
constexpr int SAMPLE_SECONDS = 5;

// The timer server with its beat and a block with a parser and the sequencer, taken through INIT 1 to 6.
class SequencerBlock
{
public:
    SequencerBlock() : server("TimerServer", 18, 3000)
    {
        server.start();
        TimeBaseInterrupt::setTargetPid(server.getPid());
        OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
        block = OSUtil::CreateBlock("CosyBenchBlock", 0, "", true);
        Run([&] {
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
        Run([&] { processes.reset(); });
        parser.reset();
        initSignal->free();
        core.reset();
        OSUtil::KillBlock(block);
        (void)OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE);
    }

    // Runs body in a process of the block and waits for it.
    void Run(const std::function<void()>& body) const
    {
        FunctionProcess process("CosyBenchRunner", body, block);
        (void)WaitUntil([&] { return process.Finished(); });
    }
    // The reply code of an instruction (-1 without answer); on a process of the block.
    static int32_t Ask(const std::string& line)
    {
        OSUtil::Send(new InstructionSignal(line), Parser::getPid());
        SignalHandle<InstructionSignal> answer = ReceiveSignal<InstructionSignal>(WAIT_UNTIL_BOUND_MS);
        return answer != nullptr ? answer->getReplyCode() : -1;
    }

private:
    TimerServer server;
    TimeBaseInterrupt beat;
    int32_t block = 0;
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

// The share of one core the process used over the sample.
double cpuPercentOver(int seconds)
{
    const double before = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return (processCpuSeconds() - before) * 100.0 / seconds;
}

void BM_WaitOneSecondInRealTime(benchmark::State& state)
{
    SequencerBlock sequencer;
    double shortest = 1e9;
    double longest = 0.0;
    sequencer.Run([&] {
        SequencerBlock::Ask("COSY:NEW 5");
        SequencerBlock::Ask("COSY:WAIT 5,1.00");
        for (auto _ : state)
        {
            const SteadyClock::time_point start = SteadyClock::now();
            Cosy::startList("5", 0, new CosyEndSignal());
            SignalHandle<CosyEndSignal> end = ReceiveSignal<CosyEndSignal>(OSUtil::RECEIVE_WAIT_FOREVER);
            const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
            state.SetIterationTime(seconds);
            shortest = std::min(shortest, seconds);
            longest = std::max(longest, seconds);
        }
    });
    state.counters["shortest_s"] = shortest;
    state.counters["longest_s"] = longest;
}
BENCHMARK(BM_WaitOneSecondInRealTime)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_SixtyFourIdleListsWithRunningClocks(benchmark::State& state)
{
    SequencerBlock sequencer;
    for (auto _ : state)
    {
        const double baseline = cpuPercentOver(SAMPLE_SECONDS);
        sequencer.Run([&] {
            for (int list = 1; list <= LIST_COUNT; ++list)
            {
                const std::string name = std::to_string(list);
                SequencerBlock::Ask("COSY:NEW " + name);
                SequencerBlock::Ask("COSY:WAIT " + name + ",100000.00");
                SequencerBlock::Ask("COSY:STRT " + name);
            }
        });
        const double withLists = cpuPercentOver(SAMPLE_SECONDS);
        state.counters["baseline_cpu_percent"] = baseline;
        state.counters["lists_cpu_percent"] = withLists;
        state.counters["extra_cpu_percent"] = withLists - baseline;
        sequencer.Run([&] { SequencerBlock::Ask("COSY:RSET"); });
    }
}
BENCHMARK(BM_SixtyFourIdleListsWithRunningClocks)->Iterations(1)->Unit(benchmark::kSecond);
}  // namespace

BENCHMARK_MAIN();
