#pragma once

// The round trips of a latency benchmark, one time each, reported as their median and 99th percentile
// in microseconds (counters "p50_us" and "p99_us").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

class RoundTripSamples
{
public:
    using Clock = std::chrono::steady_clock;

    explicit RoundTripSamples(size_t expected) { samples.reserve(expected); }

    void Add(Clock::duration taken) { samples.push_back(std::chrono::duration<double, std::micro>(taken).count()); }
    size_t Count() const { return samples.size(); }

    // Sets the counters of the percentiles on the state, their names after prefix.
    void Report(benchmark::State& state, const std::string& prefix = "")
    {
        if (samples.empty())
            return;
        std::sort(samples.begin(), samples.end());
        state.counters[prefix + "p50_us"] = At(0.50);
        state.counters[prefix + "p99_us"] = At(0.99);
        state.counters[prefix + "round_trips"] = static_cast<double>(samples.size());
    }

private:
    double At(double fraction) const
    {
        return samples[std::min(samples.size() - 1, static_cast<size_t>(fraction * static_cast<double>(samples.size())))];
    }

    std::vector<double> samples;
};
