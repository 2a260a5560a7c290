// How closely the run timer's run time follows the monotonic clock while four threads keep the
// machine busy: the run time in 10 ms counts against the elapsed milliseconds over the benchmark's
// interval (the argument, in seconds), reported as the drift in counts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "CoreConfiguration.h"
#include "EventSignal.h"
#include "FunctionProcess.h"
#include "MoccaSignals.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RunTimer.h"
#include "WaitUntil.h"

namespace
{
constexpr int BUSY_THREADS = 4;
constexpr uint32_t MS_PER_COUNT = 10;
// The remote-start enable of the run timer's internal events.
constexpr int32_t ENABLE_REMOTE_START = 43;

void InBlock(int32_t block, const std::function<void()>& body)
{
    FunctionProcess runner("RunTimerBenchRunner", body, block);
    (void)WaitUntil([&] { return runner.Finished(); });
}

void RunTimeDrift(benchmark::State& state)
{
    const int32_t block = OSUtil::CreateBlock("RunTimerBench", 0, "", true);
    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<RunTimer> timer;
    InBlock(block, [&] {
        core = std::make_unique<CoreConfiguration>("RunTimerBenchCore");
        core->SetInterruptsOpen(true);
        timer = std::make_unique<RunTimer>(true);
        timer->Start();
    });
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (int i = 0; i < BUSY_THREADS; ++i)
        load.emplace_back([&] {
            volatile uint64_t spin = 0;
            while (busy.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    double drift = 0;
    for (auto _ : state)
    {
        // A remote start (once enabled) starts analysis and run on the timer's own thread.
        InBlock(block, [&] {
            OSUtil::Send(new EventSignal('I', ENABLE_REMOTE_START, 0, 0, false), timer->GetPid());
            OSUtil::Send(new RemoteStartSignal(), timer->GetPid());
        });
        (void)WaitUntil([&] { return timer->runIsActive(); });
        const uint64_t startMs = OSUtil::GetMsTicks64();
        const uint32_t startCounts = timer->getRunTime();
        OSUtil::Delay(static_cast<uint32_t>(state.range(0) * 1000));
        const uint64_t elapsedMs = OSUtil::GetMsTicks64() - startMs;
        const uint32_t counts = timer->getRunTime() - startCounts;
        drift = static_cast<double>(counts) - static_cast<double>(elapsedMs) / MS_PER_COUNT;
        state.SetIterationTime(static_cast<double>(elapsedMs) / 1000.0);
    }
    busy = false;
    for (std::thread& thread : load)
        thread.join();
    state.counters["drift_counts"] = drift;
    state.counters["abs_drift_counts"] = std::fabs(drift);
    InBlock(block, [&] {
        timer->terminate();
        timer.reset();
        core.reset();
    });
    OSUtil::KillBlock(block);
}
BENCHMARK(RunTimeDrift)->Arg(10)->Arg(60)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}  // namespace

BENCHMARK_MAIN();
