// Time of the transport's nearest-valid-position search with its full theta search (501 trials, +-5
// degrees in steps of 0.02 degrees), its trace scopes off: a needle destination just inside the closed
// housing's lower limit, within the static clearance, so that every trial runs.

#include "ContourBasedPathComputation.h"
#include "NearestValidYTZ.h"
#include "RobotCoordTrans_FixedTool.h"

#include <benchmark/benchmark.h>

namespace
{
void NearestValidYTZFullSearch(benchmark::State& state)
{
    const PathCalculator_Base& housing = ContourBasedPathComputation::instance().closedSamplerAndFC;
    RobotCoordTrans_Needle destination(PhysPosYTZ(housing.lowerLimitAt(180.0) + 100.0, 180.0), RCP::zero());
    bool searched = false;
    for (auto _ : state)
    {
        const NearestValidYTZ near = ComputeNearestValidYTZFromXYZ("DeviceTransport", destination, housing, 5.0, 0.02, 500.0);
        searched = near.housingAdjusted;
        benchmark::DoNotOptimize(near.YTZ_near);
    }
    if (!searched)
        state.SkipWithError("the destination did not need the search");
    state.SetLabel("501 trials");
}
BENCHMARK(NearestValidYTZFullSearch)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
