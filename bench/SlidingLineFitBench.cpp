// The sliding line fit of the simulated hosts over a window of 10000 samples: add (ns per call,
// allocations per call) and rms after each add (µs per call: the fit and its residuals over the window).
#include "AllocationCounter.h"

#include "SlidingLineFit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t WINDOW = 10000;

double Sample(uint32_t at)
{
    return 0.01 * at + std::sin(at * 0.1);
}

void Fill(SlidingLineFit& line)
{
    for (uint32_t at = 0; at < WINDOW; ++at)
        line.add(Sample(at));
}

void Add(benchmark::State& state)
{
    SlidingLineFit line(WINDOW);
    Fill(line);
    uint32_t at = WINDOW;
    uint64_t allocationsInLoop = 0;
    for (auto _ : state)
    {
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        line.add(Sample(at++));
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocations/add"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(Add)->Unit(benchmark::kNanosecond);

void Rms(benchmark::State& state)
{
    SlidingLineFit line(WINDOW);
    Fill(line);
    uint32_t at = WINDOW;
    for (auto _ : state)
    {
        line.add(Sample(at++));
        double value = 0;
        benchmark::DoNotOptimize(line.rms(value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(Rms)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
