// Costs of the timer system: setting and killing a timer, one tick of a client with many timers, one
// time-base tick sent to many clients, and how closely the 4 ms beat keeps its absolute schedule.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "Clock.h"
#include "InterruptEntry.h"
#include "IntervalTimer.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "PeriodicBeat.h"
#include "RunnableObject.h"
#include "SigConsumer.h"
#include "TickSignal.h"
#include "TimerClient.h"
#include "TimerServer.h"
#include "TimerService.h"

namespace
{
constexpr uint32_t LONG_INTERVAL_MS = 3600000;
constexpr uint64_t NS_PER_MS = 1000000;

// The process object that timers expire to; it drops what it gets.
class Sink : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override { signal->free(); }
};

// A client with existing timers (range 0) that never expire during the benchmark; per iteration one
// timer is set and killed. Killed timers are removed by a tick now and then, outside the timing.
void SetAndKillTimer(benchmark::State& state)
{
    TimerServer server("TimerServer", 18, 3000);
    Sink sink;
    TimerClient client(OSUtil::GetCurrentPid());
    for (int64_t i = 0; i < state.range(0); ++i)
        client.setTimer(LONG_INTERVAL_MS, 0, -1, &sink, nullptr);
    int64_t pending = 0;
    for (auto _ : state)
    {
        IntervalTimer* handle = client.setTimer(LONG_INTERVAL_MS, 1, 1, &sink, nullptr);
        client.killTimer(handle);
        if (++pending == 1024)
        {
            state.PauseTiming();
            client.consume(new TickSignal());
            pending = 0;
            state.ResumeTiming();
        }
    }
    state.counters["timers"] = static_cast<double>(state.range(0));
}
BENCHMARK(SetAndKillTimer)->Arg(0)->Arg(100)->Arg(1000);

// One tick of a client that holds range(0) periodic timers, every tenth of them expiring on each tick.
void ClientTick(benchmark::State& state)
{
    TimerServer server("TimerServer", 18, 3000);
    Sink sink;
    TimerClient client(OSUtil::GetCurrentPid());
    for (int64_t i = 0; i < state.range(0); ++i)
        client.setTimer(i % 10 == 0 ? 100 : LONG_INTERVAL_MS, 0, -1, &sink, nullptr);
    for (auto _ : state)
        client.consume(new TickSignal());
    state.counters["timers"] = static_cast<double>(state.range(0));
}
BENCHMARK(ClientTick)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

// Counts the ticks that reach the client processes of the beat benchmark.
class TickCounter : public SigConsumer
{
public:
    explicit TickCounter(std::atomic<int64_t>& ticks) : ticks(ticks) {}
    bool consume(SigBase* signal) override
    {
        signal->free();
        ticks.fetch_add(1, std::memory_order_release);
        return true;
    }

private:
    std::atomic<int64_t>& ticks;
};

struct ClientProcess
{
    explicit ClientProcess(std::atomic<int64_t>& ticks) : counter(ticks)
    {
        pid = OSUtil::CreateProcess(&owner, "BenchClient", 4000, 20, 0, 0);
        OSUtil::StartProcess(pid);
        (void)OSUtil::WaitForExecuting(&owner, 5000, true);  // a time-out panics
    }
    ~ClientProcess() { (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE); }  // another process: never false
    Sink owner;
    TickCounter counter;
    int32_t pid = 0;
};

// The server's share of one tick of a time base with range(0) registered client processes: a
// TickSignal made and sent to each.
void ServiceTickToClients(benchmark::State& state)
{
    std::atomic<int64_t> ticks{0};
    std::vector<std::unique_ptr<ClientProcess>> clients;
    TimerService service(20, 1);
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        clients.push_back(std::make_unique<ClientProcess>(ticks));
        service.addClient(&clients.back()->counter, clients.back()->pid);
    }
    for (auto _ : state)
        service.tick(Clock::MonotonicCounter());
    state.counters["clients"] = static_cast<double>(state.range(0));
}
BENCHMARK(ServiceTickToClients)->Arg(1)->Arg(10)->Arg(100)->UseRealTime();

// From the beats that make one 20 ms tick (five counts of the server's fast semaphore) until each of
// range(0) client processes has taken its TickSignal.
void BeatToAllClients(benchmark::State& state)
{
    TimerServer server("TimerServer", 18, 3000);
    server.start();
    std::atomic<int64_t> ticks{0};
    std::vector<std::unique_ptr<ClientProcess>> clients;
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        clients.push_back(std::make_unique<ClientProcess>(ticks));
        server.regService(&clients.back()->counter, 20, clients.back()->pid);
    }
    for (auto _ : state)
    {
        const int64_t target = ticks.load(std::memory_order_acquire) + state.range(0);
        for (int i = 0; i < 5; ++i)
            OSUtil::SignalFastSem(server.getPid());
        while (ticks.load(std::memory_order_acquire) < target)
        {
        }
    }
    for (const auto& client : clients)
        server.deregService(&client->counter, 20);
    (void)OSUtil::KillProcess(server.getPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    state.counters["clients"] = static_cast<double>(state.range(0));
}
BENCHMARK(BeatToAllClients)->Arg(1)->Arg(10)->Arg(100)->UseRealTime();

// Lateness samples of beats (ns after their due time), with their mean, maximum, 99th
// percentile and the drift of the last beat.
void ReportLateness(benchmark::State& state, std::vector<int64_t> lateness)
{
    double sum = 0;
    for (int64_t late : lateness)
        sum += static_cast<double>(late);
    const int64_t last = lateness.back();
    std::sort(lateness.begin(), lateness.end());
    state.counters["samples"] = static_cast<double>(lateness.size());
    state.counters["mean late us"] = sum / static_cast<double>(lateness.size()) / 1000.0;
    state.counters["p99 late us"] = static_cast<double>(lateness[lateness.size() * 99 / 100]) / 1000.0;
    state.counters["max late us"] = static_cast<double>(lateness.back()) / 1000.0;
    state.counters["min late us"] = static_cast<double>(lateness.front()) / 1000.0;
    state.counters["drift us"] = static_cast<double>(last) / 1000.0;
}

constexpr int JITTER_BEATS = 1000;

// The platform beat alone: 1000 beats of 4 ms, each taken as soon as it is due.
void PlatformBeatJitter(benchmark::State& state)
{
    for (auto _ : state)
    {
        PeriodicBeat beat(4 * NS_PER_MS);
        std::vector<int64_t> lateness;
        uint64_t answered = 0;
        while (answered < JITTER_BEATS)
        {
            answered += beat.Wait();
            lateness.push_back(static_cast<int64_t>(Clock::MonotonicCounter() - beat.DueTime(answered)));
        }
        state.PauseTiming();
        ReportLateness(state, std::move(lateness));
        state.ResumeTiming();
    }
}
BENCHMARK(PlatformBeatJitter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 4 ms interrupt process of the OS model that notes the time of each of its period calls.
class BeatRecorder : public InterruptEntry<BeatRecorder>
{
public:
    BeatRecorder() { times.reserve(JITTER_BEATS); }
    void onPeriod() override
    {
        if (count.load(std::memory_order_relaxed) < JITTER_BEATS)
        {
            times.push_back(Clock::MonotonicCounter());
            count.store(static_cast<int>(times.size()), std::memory_order_release);
        }
    }
    std::vector<uint64_t> times;
    std::atomic<int> count{0};
};

// Runs recorder as a 4 ms interrupt process until it has noted JITTER_BEATS calls.
template <class Recorder>
void RunRecorder(Recorder& recorder)
{
    const int32_t pid = OSUtil::CreateInterruptProcess(&recorder, 4, "BenchBeat", 8000, 0, 0);
    OSUtil::StartProcess(pid);
    while (recorder.count.load(std::memory_order_acquire) < JITTER_BEATS)
        OSUtil::Delay(10);
    (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

// 1000 period calls of a 4 ms interrupt process (the beat of "TBI"), measured against the schedule
// that the first call starts.
void InterruptBeatJitter(benchmark::State& state)
{
    for (auto _ : state)
    {
        BeatRecorder recorder;
        RunRecorder(recorder);
        state.PauseTiming();
        std::vector<int64_t> lateness;
        for (size_t i = 0; i < recorder.times.size(); ++i)
            lateness.push_back(static_cast<int64_t>(recorder.times[i] - recorder.times[0]) -
                               static_cast<int64_t>(i * 4 * NS_PER_MS));
        ReportLateness(state, std::move(lateness));
        state.ResumeTiming();
    }
}
BENCHMARK(InterruptBeatJitter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 4 ms interrupt process that lets four of every five periods pass as quiet, as "TBI" does between the
// beats that tick a 20 ms client, and notes how late the period it is woken for is called (after the
// quiet ones, back to back).
class QuietBeatRecorder : public InterruptEntry<QuietBeatRecorder>
{
public:
    static constexpr uint64_t QUIET = 4;

    QuietBeatRecorder() { lateness.reserve(JITTER_BEATS); }
    uint64_t quietPeriods(uint64_t nextDue) override
    {
        wakeDue = nextDue + QUIET * 4 * NS_PER_MS;
        return QUIET;
    }
    void onPeriod() override
    {
        if (periodDue != wakeDue || count.load(std::memory_order_relaxed) >= JITTER_BEATS)
            return;
        lateness.push_back(static_cast<int64_t>(Clock::MonotonicCounter() - periodDue));
        count.store(static_cast<int>(lateness.size()), std::memory_order_release);
    }
    uint64_t wakeDue = 0;
    std::vector<int64_t> lateness;
    std::atomic<int> count{0};
};

// 1000 woken-for periods of a 4 ms interrupt process with quiet periods between them, measured against
// their due times.
void QuietInterruptBeatJitter(benchmark::State& state)
{
    for (auto _ : state)
    {
        QuietBeatRecorder recorder;
        RunRecorder(recorder);
        state.PauseTiming();
        ReportLateness(state, recorder.lateness);
        state.ResumeTiming();
    }
}
BENCHMARK(QuietInterruptBeatJitter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
