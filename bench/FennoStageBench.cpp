// The column thermostat's two Peltier stages on the simulated boards, on the time seam: the control tick
// of both stages (the left stage's 100 ms timer, handed on to the right stage) while they control, in µs
// and allocations per tick, beside the same timer through two empty processes; and a setpoint step from
// 25 to 40 °C until both zones are ready, in simulated seconds and real time.
#include "AllocationCounter.h"
#include "FennoStageLoop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
// A stage without work: hands the timer on to the next one (or frees it) and answers every command.
class EmptyStage : public RunnableObject
{
public:
    explicit EmptyStage(int32_t next) : next(next), pid(OSUtil::CreateProcess(this, "FennoEmptyStage", 8000, 17, 0, 0))
    {
        OSUtil::StartProcess(pid);
    }
    ~EmptyStage() override { (void)OSUtil::KillProcess(pid); }
    void sigHandler(SigBase* signal) override
    {
        if (auto* command = signalCast<TotabSignal>(signal))
            command->ReturnToSender();
        else if (signalCast<TimeOverSignal>(signal) != nullptr && next != -1)
            OSUtil::Send(signal, next);
        else
            signal->free();
    }

    const int32_t next;
    const int32_t pid;
};

// One tick and the answers of both processes, which have then handled it.
void Tick(int32_t left, int32_t right, FennoStageLoop::Answers& answers)
{
    OSUtil::Send(new TimeOverSignal(0, nullptr, FennoPeltier::TICK_MS, 0), left);
    for (const int32_t stage : {left, right})
    {
        OSUtil::SendAs(new TotabSignal(17000), stage, answers.pid);
        (void)answers.take();
    }
}

void Count(benchmark::State& state, uint64_t before)
{
    state.counters["allocations/tick"] = static_cast<double>(allocations.load() - before) /
                                         static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

void EmptyTimerTick(benchmark::State& state)
{
    FennoStageLoop::Answers answers;
    EmptyStage right(-1);
    EmptyStage left(right.pid);
    const uint64_t before = allocations.load();
    for (auto _ : state)
        Tick(left.pid, right.pid, answers);
    Count(state, before);
}
BENCHMARK(EmptyTimerTick)->Unit(benchmark::kMicrosecond);

void StagesControlTick(benchmark::State& state)
{
    FennoStageLoop loop;
    // The boards keep no messages here: what is counted is the stages' and the ticks' own.
    loop.boards.recording = false;
    loop.sample();
    loop.switchOn(40, 40);
    const uint64_t before = allocations.load();
    for (auto _ : state)
        Tick(loop.pid(0), loop.pid(1), loop.answers);
    Count(state, before);
}
BENCHMARK(StagesControlTick)->Unit(benchmark::kMicrosecond);

void SetpointStep25To40UntilBothReady(benchmark::State& state)
{
    int64_t simulated = 0;
    int runs = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto loop = std::make_unique<FennoStageLoop>();
        state.ResumeTiming();
        loop->switchOn(40, 40);
        std::vector<int32_t> triggers;
        simulated += loop->untilBothReady(3600, triggers);
        if (std::count(triggers.begin(), triggers.end(), 562) == 0 || std::count(triggers.begin(), triggers.end(), 569) == 0)
            state.SkipWithError("the zones did not become ready");
        ++runs;
        state.PauseTiming();
        loop.reset();
        state.ResumeTiming();
    }
    state.counters["simulated s"] = static_cast<double>(simulated) / std::max(runs, 1);
}
BENCHMARK(SetpointStep25To40UntilBothReady)->Iterations(3)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
