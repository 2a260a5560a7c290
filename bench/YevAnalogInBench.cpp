// The interface box's analog input per sample: the input filter at its default peak width and the local
// peak detector behind it, with the allocations per sample; and the analog-out client's clock trim over
// one burst of 1000 level reports, which the box sends in one 100 ms tick.
#include "AllocationCounter.h"
#include "DacClockTrim.h"
#include "PeakAlgorithm.h"
#include "RawDataTimeStamp.h"
#include "YevFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// 10 s of the box's input at 100 samples per second: noise on a baseline with four peaks, in volts.
std::vector<double> Input()
{
    std::vector<double> samples(1000);
    uint32_t noise = 12345;
    for (size_t index = 0; index < samples.size(); ++index)
    {
        const double t = static_cast<double>(index);
        noise = noise * 1103515245u + 12345u;
        double value = 0.001 + (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 0.0004;
        for (const double centre : {150.0, 400.0, 600.0, 850.0})
            value += 0.2 * std::exp(-(t - centre) * (t - centre) / 200.0);
        samples[index] = value;
    }
    return samples;
}

void FilterAndPeakDetectionPerSample(benchmark::State& state)
{
    const std::vector<double> samples = Input();
    YevFilter filter;
    filter.setPeakWidth(5);
    PeakAlgorithm detector("LocalPD", nullptr);
    detector.setParameters(2, 0.005, 3.0, 0.00005, -0.00005, 500, 1);
    RawDataTimeStamp stamp;
    stamp.SetRunId(1);
    int64_t time = 0;
    int64_t events = 0;
    const uint64_t allocationsBefore = allocations.load();
    for (auto _ : state)
    {
        for (const double value : samples)
        {
            stamp.SetRunTicks(time++);
            filter.feed(value, stamp);
            double out = 0.0;
            YevFilter::Stamp outStamp;
            if (filter.output(out, outStamp))
                events += detector.process(out, outStamp ? outStamp->GetRunTicks() : -1).event != PE_NO ? 1 : 0;
        }
    }
    const double count = static_cast<double>(state.iterations()) * static_cast<double>(samples.size());
    state.counters["allocations per sample"] = static_cast<double>(allocations.load() - allocationsBefore) / count;
    state.counters["events per 1000 samples"] = static_cast<double>(events) * 1000.0 / count;
    state.SetItemsProcessed(static_cast<int64_t>(count));
}
BENCHMARK(FilterAndPeakDetectionPerSample);

// One burst of the simulator: 1000 reports of a level rising by 9.9 each, through the held level and
// the fit, a trim every 10000.
void ClockTrimPerBurst(benchmark::State& state)
{
    DacClockTrim trim;
    double level = 100.0;
    int64_t trims = 0;
    for (auto _ : state)
    {
        for (int report = 0; report < 1000; ++report)
        {
            level += 9.9;
            trims += trim.addReport(static_cast<uint16_t>(static_cast<int64_t>(std::floor(level + 0.5))), 0) ? 1 : 0;
        }
    }
    state.counters["trims"] = static_cast<double>(trims);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ClockTrimPerBurst)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
