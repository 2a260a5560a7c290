#pragma once

// The round trips of a latency benchmark, one time each, reported as their median and 99th percentile
// in microseconds (counters "p50_us" and "p99_us").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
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

// One of the round trips a benchmark times side by side: the exchange (false when it got no answer) and
// the prefix of its counters.
struct TimedRoundTrip
{
    std::function<bool()> exchange;
    std::string prefix;
};

// Runs every round trip warmUp times, then once each per iteration of the state, one after the other,
// each timed; reports each one's percentiles under its prefix. A round trip without an answer skips the
// benchmark with the failure.
inline void TimeRoundTripsSideBySide(benchmark::State& state, int warmUp, const std::vector<TimedRoundTrip>& trips,
                                     const char* failure)
{
    for (int round = 0; round < warmUp; ++round)
        for (const TimedRoundTrip& trip : trips)
            (void)trip.exchange();
    std::vector<RoundTripSamples> samples(trips.size(), RoundTripSamples(static_cast<size_t>(state.max_iterations)));
    for (auto _ : state)
        for (size_t index = 0; index < trips.size(); ++index)
        {
            const RoundTripSamples::Clock::time_point begin = RoundTripSamples::Clock::now();
            if (!trips[index].exchange())
            {
                state.SkipWithError(failure);
                return;
            }
            samples[index].Add(RoundTripSamples::Clock::now() - begin);
        }
    for (size_t index = 0; index < trips.size(); ++index)
        samples[index].Report(state, trips[index].prefix);
}
