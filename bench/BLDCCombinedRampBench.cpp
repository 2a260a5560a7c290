// Combined ramp moves: the common ramp of two and three motors (distances, factors, virtual limits, speed
// value, divider and the adapted limits), traces off.
#include <benchmark/benchmark.h>

#include <vector>

#include "BLDCCombinedRampMoveAction.h"
#include "BLDCCombinedRampMoveOpSeqDev.h"

namespace
{
constexpr double RAMP_TICK_S = 0.00005;

std::vector<CombinedRampMotorJob> Jobs(int motors)
{
    std::vector<CombinedRampMotorJob> jobs(static_cast<size_t>(motors));
    for (int i = 0; i < motors; ++i)
    {
        CombinedRampMotorJob& job = jobs[static_cast<size_t>(i)];
        job.Pos_Start_Cnts = 100 * i;
        job.Pos_End_Cnts = 4000 - 1000 * i;
        job.ActSpeed_Max_CntsPerMs = 150.0 - 20.0 * i;
        job.ActAcc_CntsPerMsMs = 10.0 + i;
    }
    return jobs;
}

void BM_ComputeRamp(benchmark::State& state)
{
    std::vector<CombinedRampMotorJob> jobs = Jobs(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        BLDCCombinedRampMoveOpSeqDev::Ramp ramp = BLDCCombinedRampMoveOpSeqDev::computeRamp(jobs, 1.0, RAMP_TICK_S);
        benchmark::DoNotOptimize(ramp);
        benchmark::ClobberMemory();
    }
}
}  // namespace

BENCHMARK(BM_ComputeRamp)->Arg(2)->Arg(3);

BENCHMARK_MAIN();
