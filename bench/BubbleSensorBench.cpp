// One sample of a bubble-sensor head with its default parameters: the window sums, the noise estimator
// and the edge detector, on noisy intensities without an edge and on a square wave whose every edge makes
// an event (allocations counted per sample); and one step of the noise estimator at each of the window
// lengths a head takes, whose cost must not grow with the window.
#include "AllocationCounter.h"
#include "BSTPVMark.h"
#include "BubbleSensorChannel.h"
#include "NoiseEstimator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
std::vector<uint32_t> Intensities(bool withEdges)
{
    std::vector<uint32_t> values(20000);
    uint32_t noise = 12345;
    for (size_t index = 0; index < values.size(); ++index)
    {
        noise = noise * 1103515245u + 12345u;
        const uint32_t level = withEdges && (index / 500) % 2 == 1 ? 1500 : 500;
        values[index] = level + ((noise >> 16) & 0x3F);
    }
    return values;
}

void ProcessSample(benchmark::State& state)
{
    const std::vector<uint32_t> values = Intensities(state.range(0) != 0);
    BubbleSensorChannel channel("Needle", BSTPVMark::SAMPLE_PERIOD_MS, 4028, 4030, 400);
    BSTPVMark mark;
    size_t index = 0;
    const uint64_t before = allocations.load();
    for (auto _ : state)
    {
        mark.MPPC = static_cast<int32_t>(index);
        channel.processSample(mark, values[index]);
        index = (index + 1) % values.size();
    }
    state.counters["allocations/sample"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
    state.counters["events"] = static_cast<double>(channel.getRawEvents().empty() ? 0 : channel.getRawEvents().back().index + 1);
}
BENCHMARK(ProcessSample)->Arg(0)->Arg(1);

// The argument is the length of all three windows (RMS, first and second average).
void NoiseEstimatorSample(benchmark::State& state)
{
    const std::vector<uint32_t> values = Intensities(false);
    const int length = static_cast<int>(state.range(0));
    NoiseEstimator estimator(NoiseEstimatorParams{length, length, length, 0.05});
    size_t index = 0;
    for (auto _ : state)
    {
        estimator.addSample(values[index]);
        benchmark::DoNotOptimize(estimator.getRMSAvgDecIIR());
        index = (index + 1) % values.size();
    }
}
BENCHMARK(NoiseEstimatorSample)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);
}  // namespace

BENCHMARK_MAIN();
