// The injection valve's raw-data point of one 5 ms sample of its acquisition channel: the drive's
// encoder counts added as a point of source 4037 to the sample's point signal (µs and allocations per
// sample). The point signal of the raw-data service makes the point and its copy of the stamp on the
// heap.
#include "AllocationCounter.h"
#include "FPGASimulDriver.h"
#include "InjectionValve.h"
#include "RawDataPointSignal.h"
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
    uint64_t allocationsInLoop = 0;
    // A sample's signal is sent on with its points; here a signal takes 64 samples' points before it
    // goes, outside the timing.
    constexpr int SAMPLES_PER_SIGNAL = 64;
    auto* points = new RawDataPointSignal();
    int inSignal = 0;
    for (auto _ : state)
    {
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        valve->addRawDataPoint(*points, stamp);
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
        if (++inSignal == SAMPLES_PER_SIGNAL)
        {
            state.PauseTiming();
            points->free();
            points = new RawDataPointSignal();
            inSignal = 0;
            state.ResumeTiming();
        }
    }
    points->free();
    state.counters["allocations/sample"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(RawDataPointPerSample)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
