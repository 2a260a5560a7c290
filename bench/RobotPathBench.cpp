// Times of the robot's path computation and coordinate translation, their trace scopes off: the three
// calculators built as on first use; a typical move of a few points; the worst case, from one end of the
// arm's angle range to the other, with and without the reduction of the path; and the translation to
// joints beside the same arithmetic without its trace test.

#include "FullParametricTranslation.h"
#include "PathCalculator_HousingClosed_FCOnly.h"
#include "PathCalculator_HousingClosed_SamplerAndFC.h"
#include "PathCalculator_HousingOpen.h"
#include "PhysPosXYZ.h"
#include "PhysPosYTZ.h"
#include "RCP.h"
#include "RTP.h"
#include "RobotAxisBounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
void BuildThreeCalculators(benchmark::State& state)
{
    for (auto _ : state)
    {
        PathCalculator_HousingClosed_FCOnly closedFCOnly;
        PathCalculator_HousingClosed_SamplerAndFC closedSamplerAndFC;
        PathCalculator_HousingOpen open;
        benchmark::DoNotOptimize(open.maxUpperLimit(0.0));
    }
    state.SetLabel("ms per build of all three");
}
BENCHMARK(BuildThreeCalculators)->Unit(benchmark::kMillisecond);

PathCalculator_HousingClosed_SamplerAndFC& Calculator()
{
    static PathCalculator_HousingClosed_SamplerAndFC calculator;
    return calculator;
}

// A path request; the number of its points is reported.
void ComputePath(benchmark::State& state, double startTheta, double startY, double destTheta, double destY,
                 bool withoutReduction)
{
    PathCalculator_Base& calculator = Calculator();
    size_t points = 0;
    for (auto _ : state)
    {
        PathComputationJob job(PCP(startTheta, startY, LCIM_FREE), PCP(destTheta, destY, LCIM_FREE));
        job.DisableSegmentReductionPhase = withoutReduction;
        calculator.ComputePath(job);
        points = job.LPCP_Path.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK_CAPTURE(ComputePath, TypicalStraight, 10.0, 100000.0, 300.0, 100000.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComputePath, TypicalAlongTheBack, 200.0, 30000.0, 340.0, 30000.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComputePath, WorstCaseReduced, -23.0, 1000.0, 383.0, 1000.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComputePath, WorstCaseNotReduced, -23.0, 1000.0, 383.0, 1000.0, true)->Unit(benchmark::kMicrosecond);

// The joint positions of points spread over the bed, on the automatic side.
std::vector<PhysPosXYZ> BedPoints()
{
    std::vector<PhysPosXYZ> points;
    for (int i = 0; i < 64; ++i)
        points.emplace_back(-150000.0 + i * 4700.0, 100000.0 + i * 3300.0);
    return points;
}

void TranslateToJoints(benchmark::State& state)
{
    const std::vector<PhysPosXYZ> points = BedPoints();
    const RCP rcp(0.01, 100.0);
    PhysPosYTZ ytz;
    for (auto _ : state)
        for (const PhysPosXYZ& point : points)
        {
            benchmark::DoNotOptimize(TranslateToYTZFullParametric(point, RTP::needleTool(), rcp, ytz));
            benchmark::DoNotOptimize(ytz);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(TranslateToJoints);

// The translation's arithmetic on the automatic side without its trace test: the reference of the one
// above.
void TranslateToJointsReference(benchmark::State& state)
{
    const std::vector<PhysPosXYZ> points = BedPoints();
    const RCP rcp(0.01, 100.0);
    const RTP& tool = RTP::needleTool();
    constexpr double PI = 3.141592653589793;
    PhysPosYTZ ytz;
    for (auto _ : state)
        for (const PhysPosXYZ& point : points)
        {
            TranslationValidity validity;
            CheckXYZReachable(point, tool, rcp, validity);
            const double radius = EffectiveToolRadius(tool, rcp);
            const double q = std::clamp(point.x, -radius, radius) / radius;
            const double a = std::acos(q);
            const double h = std::sqrt(1.0 - q * q) * radius;
            const bool forward = point.y >= 229500.0;
            ytz.y = point.y - ROBOT_PIVOT_Y_OFFSET + (forward ? -h : h);
            ytz.theta = (forward ? a : 2.0 * PI - a) - tool.Theta_offset + rcp.Theta_corr;
            ytz.theta = ytz.theta * 180.0 / PI;
            ytz.z = point.z;
            CheckYTZ_YPos(ytz, validity);
            ytz.poseSelector = point.poseSelector;
            ytz.poseRange = forward ? POSE_0_180 : POSE_180_360;
            benchmark::DoNotOptimize(validity);
            benchmark::DoNotOptimize(ytz);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(TranslateToJointsReference);
}  // namespace

BENCHMARK_MAIN();
