// The control cycle's raw-data sampling: the trace-signal probe's tick with 10 assigned TP signals, none
// of them due and two of them due, and the acquisition controller's tick with 6 channels of 4 values
// each (the time per iteration is the time per tick; allocations per tick; channel signals arrived per
// tick). The points and signals go to a process that frees them or hands them back.
#include "AllocationCounter.h"

#include "AcquisitionChannelClient.h"
#include "AcquisitionChannelSignal.h"
#include "AcquisitionController.h"
#include "FunctionProcess.h"
#include "HardwareTestSupport.h"
#include "OSUtil.h"
#include "RunnableObject.h"
#include "TraceSignalProbe.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <string>

namespace
{
// Frees what it is sent; a channel signal goes back to the controller of its block.
class Sink : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        received.fetch_add(1, std::memory_order_relaxed);
        if (auto* channelSignal = signalCast<AcquisitionChannelSignal>(signal))
            AcquisitionController::instance()->collectChannelSignal(channelSignal);
        else
            signal->free();
    }
    std::atomic<uint64_t> received{0};
};

// Runs body in a process of block and waits for its end without a bound (a benchmark runs for seconds).
void RunInBlockToTheEnd(int32_t block, const std::function<void()>& body)
{
    FunctionProcess process("SamplingBenchRunner", body, block);
    while (!process.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SetCounters(benchmark::State& state, uint64_t allocationsInLoop)
{
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// dueSignals of the 10 signals are due at every tick (5 ms), the others never within the run.
void ProbeSample(benchmark::State& state)
{
    const int dueSignals = static_cast<int>(state.range(0));
    TestCore core("ProbeBench", 4);
    Sink sink;
    const int32_t sinkPid = OSUtil::CreateProcess(&sink, "ProbeBenchSink", 8000, 20, core.block, 0);
    OSUtil::StartProcess(sinkPid);
    int32_t values[10] = {};
    RunInBlockToTheEnd(core.block, [&] {
        TraceSignalProbe* probe = TraceSignalProbe::instance();
        probe->configure(sinkPid, sinkPid, Rational(5), 0, 0, 5000, 1);
        probe->defineSignals(dueSignals, 5);
        probe->defineSignals(10 - dueSignals, 100000000);
        for (int i = 0; i < 10; ++i)
        {
            probe->addInt32TracePoint("Bench", std::to_string(i), &values[i]);
            (void)probe->assign(5000 + i, i);
        }
        uint64_t allocationsInLoop = 0;
        for (auto _ : state)
        {
            const uint64_t before = allocations.load(std::memory_order_relaxed);
            probe->sample();
            allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
        }
        SetCounters(state, allocationsInLoop);
        TraceSignalProbe::destroyInstance();
    });
    (void)OSUtil::KillProcess(sinkPid);
}
BENCHMARK(ProbeSample)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// A client that pushes 4 values and reads them back.
class FourValues : public AcquisitionChannelClient
{
public:
    void fill(AcquisitionChannelSignal* signal) override
    {
        const int32_t values[4] = {1, 2, 3, 4};
        signal->push(values, 4);
    }
    void consume(AcquisitionChannelSignal* signal) override
    {
        int32_t values[4];
        signal->next(values, 4);
        benchmark::DoNotOptimize(values);
    }
};

void AcquisitionTick(benchmark::State& state)
{
    TestCore core("AcquisitionBench", 4);
    Sink sink;
    const int32_t sinkPid = OSUtil::CreateProcess(&sink, "AcquisitionBenchSink", 8000, 20, core.block, 0);
    OSUtil::StartProcess(sinkPid);
    FourValues clients[6];
    RunInBlockToTheEnd(core.block, [&] {
        AcquisitionController* controller = AcquisitionController::instance();
        // The sink plays the raw-data timer and the destinations; no manager takes load records.
        controller->ConfigureRawData(-1, sinkPid, Rational(5, 1000));
        for (int32_t channel = 0; channel < 6; ++channel)
        {
            controller->defineChannel(channel, 1, 0, sinkPid, 0, 4, 50, true, 0);
            controller->attachToChannel(channel, &clients[channel]);
        }
        controller->Start();
        uint64_t allocationsInLoop = 0;
        uint64_t ticks = 0;
        for (auto _ : state)
        {
            const uint64_t before = allocations.load(std::memory_order_relaxed);
            const auto start = std::chrono::steady_clock::now();
            controller->tick();
            const auto end = std::chrono::steady_clock::now();
            allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            ++ticks;
            // The control cycle leaves the collecting process its time: every signal is back before the
            // next tick, as in a 5 ms cycle, so no firing is skipped for want of a free signal.
            (void)WaitUntil([&] { return sink.received.load() >= 6 * ticks; });
        }
        SetCounters(state, allocationsInLoop);
        state.counters["arrived_per_tick"] =
            static_cast<double>(sink.received.load()) / static_cast<double>(std::max<uint64_t>(ticks, 1));
    });
    (void)OSUtil::KillProcess(sinkPid);
    core.Run([] { AcquisitionController::destroyInstance(); });
}
BENCHMARK(AcquisitionTick)->UseManualTime()->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
