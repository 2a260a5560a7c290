// A purge of 10 strokes (5 ml at the stored 3 ml/min) by the module's purge pump, the real process beside
// the system definition and the module's event objects, its hardware answering on the time seam (100 s of
// seam time, not waited): from the command to its completion sync, through the event controller's rules,
// the pump's one hardware command and its reply. Wall time per purge; the seam time it stands for.
#include <benchmark/benchmark.h>

#include <chrono>

#include "PumpBlock.h"

namespace
{
constexpr int32_t TOKEN_VOL = 22800;
constexpr int32_t TOKEN_PPMP = 22804;

using Clock = std::chrono::steady_clock;

void PurgeOfTenStrokes(benchmark::State& state)
{
    PumpBlock block;
    block.answerMoves = true;
    if (block.core.command(TOKEN_PPMP, {1}).replyCode != 0 || !WaitUntil([&] { return block.Rank() == 1; }))
    {
        state.SkipWithError("the pump did not switch on");
        return;
    }
    int32_t purges = 0;
    int64_t seamBefore = block.seamMs;
    for (auto _ : state)
    {
        const Clock::time_point begin = Clock::now();
        ++purges;
        if (block.core.commandTo(block.Pid(), TOKEN_VOL, {5}, 0, purges).ack != 1 ||
            !block.core.waitForCompletions(static_cast<size_t>(purges)) ||
            !WaitUntil([&] { return block.Rank() == 1; }))
        {
            state.SkipWithError("a purge did not complete");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    state.counters["seam_s_per_purge"] = static_cast<double>(block.seamMs - seamBefore) / 1000.0 / purges;
}
}  // namespace

BENCHMARK(PurgeOfTenStrokes)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
