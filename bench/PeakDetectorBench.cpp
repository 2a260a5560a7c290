// The peak algorithm per sample with its traces off, beside a bare loop over the same samples; the
// analog-output channel per value with ten clients at mixed intervals; and one sample into the remote
// peak detector to its client's event out, in one core (p50 and p99).
#include "AllocationCounter.h"
#include "DetectorCore.h"
#include "PeakAlgorithm.h"
#include "ProcessTestSupport.h"
#include "RemoteAnalogChannel.h"
#include "RequestConnectSig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
// A chromatogram of 10 s at 100 samples per second: a drifting baseline with noise and four peaks.
std::vector<double> Chromatogram()
{
    std::vector<double> samples(1000);
    uint32_t noise = 12345;
    for (size_t index = 0; index < samples.size(); ++index)
    {
        const double t = static_cast<double>(index);
        noise = noise * 1103515245u + 12345u;
        double value = 0.001 + 0.00001 * t + (static_cast<double>(noise >> 16) / 65536.0 - 0.5) * 0.0004;
        for (const double centre : {150.0, 400.0, 600.0, 850.0})
            value += 0.2 * std::exp(-(t - centre) * (t - centre) / 200.0);
        samples[index] = value;
    }
    return samples;
}

void PeakAlgorithmPerSample(benchmark::State& state)
{
    const std::vector<double> samples = Chromatogram();
    PeakAlgorithm algorithm("PD_01", nullptr);
    // Slope and threshold at 5 mAU with slopes of 0.5 mAU per sample, a time-out of 5 s.
    algorithm.setParameters(2, 0.005, 3.0, 0.0005, -0.0005, 500, 1);
    int64_t time = 0;
    int64_t events = 0;
    const uint64_t allocationsBefore = allocations.load();
    for (auto _ : state)
    {
        for (const double value : samples)
            events += algorithm.process(value, time++).event != PE_NO ? 1 : 0;
    }
    const double count = static_cast<double>(state.iterations()) * static_cast<double>(samples.size());
    state.counters["allocations per sample"] = static_cast<double>(allocations.load() - allocationsBefore) / count;
    state.counters["events per 1000 samples"] = static_cast<double>(events) * 1000.0 / count;
    state.SetItemsProcessed(static_cast<int64_t>(count));
}
BENCHMARK(PeakAlgorithmPerSample);

void BareLoopPerSample(benchmark::State& state)
{
    const std::vector<double> samples = Chromatogram();
    double sum = 0.0;
    for (auto _ : state)
    {
        for (const double value : samples)
        {
            sum += value;
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples.size()));
}
BENCHMARK(BareLoopPerSample);

void AnalogChannelAddValueTenClients(benchmark::State& state)
{
    // Pid 0: the code blocks are freed as they are sent.
    RemoteAnalogChannel channel(Rational(1, 100), "Analog In", "V", 2, FixedPoint(-1), FixedPoint(1),
                                FixedPoint(1000000000), 0);
    const Rational intervals[] = {Rational(1, 100), Rational(1, 40), Rational(1, 50), Rational(1, 300),
                                  Rational(1, 10),  Rational(3, 100), Rational(1, 7), Rational(1, 1000),
                                  Rational(1, 1),   Rational(7, 300)};
    uint16_t rsid = 0x8001;
    for (const Rational& interval : intervals)
        channel.addClient(rsid++, 10, interval, -1.0, 1.0);
    size_t largestWindow = 0;
    double phase = 0.0;
    for (auto _ : state)
    {
        phase += 0.01;
        channel.addValue(std::sin(phase), 1, 1);
        largestWindow = std::max(largestWindow, channel.pointCount());
    }
    state.counters["largest window"] = static_cast<double>(largestWindow);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(AnalogChannelAddValueTenClients);

// Counts the event messages it is given.
class EventCounter
{
public:
    EventCounter()
    {
        process.onSignal = [this](SigBase* signal) {
            if (signalCast<PeakDet_2EventSig>(signal) != nullptr)
                events.fetch_add(1);
            signal->free();
        };
        scoped = std::make_unique<ScopedProcess>(process, "EventCounter");
    }
    ~EventCounter() { scoped.reset(); }
    int32_t pid() const { return scoped->pid; }
    std::atomic<int64_t> events{0};

private:
    RecordingProcess process;
    std::unique_ptr<ScopedProcess> scoped;
};

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void SampleToClientEvent(benchmark::State& state)
{
    EventCounter client;
    DetectorCore detector(client.pid());
    detector.From(client.pid(), new RequestConnectSig(0x8001, "P5160K:DEAAB00001", "PeakDetection_2"));
    // Slope and threshold: every rise gives a begin, every fall an end.
    detector.From(client.pid(), Parameters<PeakDet_2DataSig>(0x8001, 2, 500000, 1, -1));
    // The first sample of the run only sets the baseline.
    detector.Sample({{1, 0.0}}, 1);
    std::vector<double> micros;
    int64_t ticks = 2;
    for (auto _ : state)
    {
        const int64_t before = client.events.load();
        const auto start = std::chrono::steady_clock::now();
        detector.Sample({{1, ticks % 2 == 0 ? 1.0 : 0.0}}, ticks);
        while (client.events.load() == before)
        {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5))
            {
                state.SkipWithError("no event came");
                return;
            }
        }
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        ++ticks;
    }
    state.counters["p50_us"] = Percentile(micros, 0.5);
    state.counters["p99_us"] = Percentile(micros, 0.99);
}
BENCHMARK(SampleToClientEvent)->Iterations(10000)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
