// The injection valve's raw-data point of one 5 ms sample of its acquisition channel: the drive's
// encoder counts added as a point of source 4037 to the sample's point signal (µs and allocations per
// sample; the point signal of the raw-data service makes the point and its copy of the stamp on the
// heap). And, on the time seam, a switching from the main pass to the bypass of the preparative pod
// with its depressurising: the control cycles (20 ms each) from the job's start to its end, for the
// move to the depressurising position (32.4 degrees), the wait of 100 ms (5 x 400 bar x 0.05 ml) and
// the move to the bypass (27 degrees).
#include "AllocationCounter.h"
#include "FPGASimulDriver.h"
#include "InjectionValve.h"
#include "InjectionValveHost.h"
#include "InjectionValvePositions.h"
#include "ODFObject_InjectionValvePod.h"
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
