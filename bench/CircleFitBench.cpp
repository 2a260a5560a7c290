// Time of one reference-mark circle fit (two concentric circles, a refit without the outliers) for
// 18 to 100 edge points, with a little radial scatter and two outliers, as a calibration scan gives.

#include "ReferenceMarkCircleFit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
std::vector<ReferenceMarkPoint> ScanPoints(int count)
{
    std::vector<ReferenceMarkPoint> points;
    for (int i = 0; i < count; ++i)
    {
        const int32_t set = i % 2;
        const double angle = 6.283185307179586 * i / count;
        const double scatter = (i % 5 - 2) * 0.004 + (i == 3 || i == count / 2 ? 0.3 : 0.0);
        const double radius = (set == 1 ? 4.0 : 3.0) + scatter;
        ReferenceMarkPoint point;
        point.index = i;
        point.setId = set;
        point.x = 120.0 + radius * std::cos(angle);
        point.y = -35.0 + radius * std::sin(angle);
        points.push_back(point);
    }
    return points;
}

void CircleFit(benchmark::State& state)
{
    const std::vector<ReferenceMarkPoint> points = ScanPoints(static_cast<int>(state.range(0)));
    ReferenceMarkCircleFit fit(4.0, 1.0, 0.05);
    for (auto _ : state)
    {
        const int32_t result = fit.run(points.data(), static_cast<int32_t>(points.size()));
        if (result < ReferenceMarkCircleFit::Fit_Converg_Center_Dev_Large)
        {
            std::abort();
        }
        benchmark::DoNotOptimize(fit.resultCentre());
    }
}
} // namespace

BENCHMARK(CircleFit)->Arg(18)->Arg(36)->Arg(60)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
