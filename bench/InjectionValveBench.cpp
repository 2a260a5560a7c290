// The injection valve's raw-data point of one 5 ms sample of its acquisition channel, on the road the
// sampler core gives it: a point signal of the sampler main's pool takes the drive's encoder counts as
// a point of source 4037, the raw-data manager keeps it as the source's latest and gives the one before
// back in the signal, which returns to the pool (µs and allocations per sample, once every signal has
// been round). And, on the time seam, a switching from the main pass to the bypass of the preparative
// pod with its depressurising: the control cycles (20 ms each) from the job's start to its end, for the
// move to the depressurising position (32.4 degrees), the wait of 100 ms (5 x 400 bar x 0.05 ml) and
// the move to the bypass (27 degrees).
#include "AllocationCounter.h"
#include "FPGASimulDriver.h"
#include "InjectionValve.h"
#include "InjectionValveHost.h"
#include "InjectionValvePositions.h"
#include "ODFObject_InjectionValvePod.h"
#include "RawDataPointSignal.h"
#include "RawDataPointSignalPool.h"
#include "RawDataTimeStamp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace
{
// The program's simulated FPGA, initialised, under the valve motor's registers.
FPGASimulDriver& Fpga()
{
    static FPGASimulDriver fpga;
    static const bool initialised = (fpga.DriverInit(), true);
    (void)initialised;
    return fpga;
}

void RawDataPointPerSample(benchmark::State& state)
{
    (void)Fpga();
    const auto valve = std::make_unique<InjectionValve>(5);
    const RawDataTimeStamp stamp;
    constexpr size_t POOL = 4;
    RawDataPointSignalPool pool(POOL);
    std::unique_ptr<RawDataItem> latest;  // the source's kept point at the manager
    RawDataDataSignal::ItemList spent;    // the manager's list of points to give back
    const auto sample = [&] {
        RawDataPointSignal* points = pool.Take();
        valve->addRawDataPoint(*points, stamp);
        spent.clear();
        if (latest)
            spent.push_back(std::move(latest));
        latest = points->TakeFirstItem();
        points->SwapItems(spent);
        pool.GiveBack(points);
    };
    for (size_t round = 0; round <= POOL; ++round)
        sample();
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        sample();
    const uint64_t allocationsInLoop = allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocations/sample"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(RawDataPointPerSample)->Unit(benchmark::kMicrosecond);

void SwitchingWithDepressurisingOnTheSeam(benchmark::State& state)
{
    namespace P = InjectionValvePositions;
    using A = InjectionValveAction;
    InjectionValveHost host;
    host.Fit("4710-2291");
    host.valve->setDepressurizeParams(400.0, 0.05);
    int cycles = 0;
    int switchings = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        (void)host.Run(new A(A::MOVE_TO_LOGPOS, P::MAINPASS, ODFObject_InjectionValvePod::GROUP_SET));
        state.ResumeTiming();
        const int before = host.cycles;
        if (host.Run(new A(A::MOVE_TO_LOGPOS, P::BYPASS, ODFObject_InjectionValvePod::GROUP_SET)) != 0)
            state.SkipWithError("the switching failed");
        cycles += host.cycles - before;
        ++switchings;
    }
    state.counters["cycles/switching"] = static_cast<double>(cycles) / std::max(switchings, 1);
}
BENCHMARK(SwitchingWithDepressurisingOnTheSeam)->Iterations(5)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
