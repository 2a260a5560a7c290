// Costs of the trace path: a switched-off trace site, enabled lines to one output (the tracing side
// alone, and until the output has taken every line), and sixteen processes tracing at once into one
// output.
#include "FileSystem.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "RunnableObject.h"
#include "SigBase.h"
#include "Trace.h"
#include "TraceServer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
TraceScope offScope("BenchOff");
TraceScope onScope("BenchOn");

// An output process that frees every line it gets and counts them.
class DiscardingOutput : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        signal->free();
        received.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<uint64_t> received{0};
};

DiscardingOutput output;
int32_t outputPid = 0;

// Starts the trace server once, over a root folder of its own, with the output in the main block.
void StartTracing()
{
    if (outputPid != 0)
        return;
    char folder[] = "/tmp/TraceBenchXXXXXX";
    SetFileSystemRoot((std::string(::mkdtemp(folder)) + "/").c_str());
    FileSystem::Init(false);
    TraceServer::Init();
    outputPid = OSUtil::CreateProcess(&output, "BenchOutput", 8000, 20, 0, 0);
    OSUtil::StartProcess(outputPid);
    TraceServer::SetOutPID(outputPid);
    onScope.updateMask(0, TraceScope::STREAM | TraceScope::LEVEL1);
}

// Waits until the output has taken every line sent so far, so that queues do not grow between runs.
void DrainOutput(uint64_t sent)
{
    while (output.received.load() < sent)
        OSUtil::Delay(1);
}

std::atomic<uint64_t> linesSent{0};

void BM_SwitchedOffSite(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state)
    {
        TRACE_STREAM(offScope, 1, "value " << value);
        benchmark::DoNotOptimize(++value);
    }
}
BENCHMARK(BM_SwitchedOffSite);

void BM_EnabledLineToOneOutput(benchmark::State& state)
{
    StartTracing();
    int value = 0;
    for (auto _ : state)
    {
        TRACE_STREAM(onScope, 1, "value " << ++value);
        linesSent.fetch_add(1);
    }
    state.SetItemsProcessed(state.iterations());
    DrainOutput(linesSent.load());
}
BENCHMARK(BM_EnabledLineToOneOutput);

// End to end: each iteration traces a run of lines and ends when the output has taken the last of
// them, so a backlog in the output's queue counts. The wait spins, so that a sleep's granularity does
// not count either.
void BM_EnabledLinesUntilTheOutputHasThem(benchmark::State& state)
{
    constexpr int LINES = 10000;
    StartTracing();
    int value = 0;
    for (auto _ : state)
    {
        for (int line = 0; line < LINES; ++line)
            TRACE_STREAM(onScope, 1, "value " << ++value);
        const uint64_t sent = linesSent.fetch_add(LINES) + LINES;
        while (output.received.load() < sent)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * LINES);
}
BENCHMARK(BM_EnabledLinesUntilTheOutputHasThem)->UseRealTime();

// Each benchmark thread is a process of the main block.
void BM_ProcessesTracingAtOnce(benchmark::State& state)
{
    StartTracing();
    const int32_t pid = static_cast<int32_t>(0x1B000000 + state.thread_index());
    RegisterExternalProcess("BenchTracer", pid, OSUtil::MAIN_BLOCK);
    int value = 0;
    for (auto _ : state)
    {
        TRACE_STREAM(onScope, 1, "value " << ++value);
        linesSent.fetch_add(1);
    }
    state.SetItemsProcessed(state.iterations());
    UnregisterExternalProcess(pid);
    if (state.thread_index() == 0)
        DrainOutput(linesSent.load());
}
BENCHMARK(BM_ProcessesTracingAtOnce)->Threads(16)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
