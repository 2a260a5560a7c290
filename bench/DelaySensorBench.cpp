// The delay sensor's chain per sample (the log against the reference and its two averages of five, with
// the stamp), beside a bare running average of five over the same samples: ns and allocations per sample.
#include "AllocationCounter.h"

#include "DelaySensorChain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

namespace
{
uint32_t Sample(uint32_t at)
{
    return 19900 + (at * 7919u) % 200;
}

void Chain(benchmark::State& state)
{
    DelaySensorChain chain(10);
    RawDataTimeStamp stamp;
    uint32_t at = 0;
    for (; at < 100; ++at)
        (void)chain.sample(Sample(at), stamp);
    uint64_t allocationsInLoop = 0;
    for (auto _ : state)
    {
        stamp.SetTicks(at);
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(chain.sample(Sample(at++), stamp));
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocations/sample"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(Chain)->Unit(benchmark::kNanosecond);

void BareAverage(benchmark::State& state)
{
    std::array<double, 5> window{};
    double sum = 0;
    uint32_t at = 0;
    for (auto _ : state)
    {
        const double value = Sample(at);
        sum += value - window[at % 5];
        window[at % 5] = value;
        ++at;
        benchmark::DoNotOptimize(sum / 5);
    }
}
BENCHMARK(BareAverage)->Unit(benchmark::kNanosecond);
}  // namespace

BENCHMARK_MAIN();
