// The calibration's numbers: a calibrated translation through a bed of seven domains, one transform fit
// of 20 marks (with the fitter's evaluations as a counter), and the update of the whole tree (the bed,
// four bases, seven domains).

#include "CalibTrnsl.h"
#include "LeastSquaresFit.h"
#include "RTC.h"
#include "RobotCalibrationEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double PHI = 0.3 / 180.0 * 3.141592653589793;

// A mark measured by a robot turned by PHI and offset by (0.4, -0.2) mm.
CMR Measured(int32_t pid, const Vector3& nominal)
{
    const double c = std::cos(-PHI);
    const double s = std::sin(-PHI);
    const double dx = nominal.X - 0.4;
    const double dy = nominal.Y + 0.2;
    const Vector3 robot(c * dx - s * dy, s * dx + c * dy, nominal.Z);
    CMR mark(pid, nominal, 1.5, 100);
    mark.setMeasured(robot, robot, RCP(), 0.0);
    return mark;
}

// The bed's seven domains (base 0 the wash port, bases 1 to 3 the drawers with two racks each), each
// with three measured marks over its range.
void BuildBed(RobotCalibrationEngine& bed)
{
    const int32_t domains[][2] = {{0, 1}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
    for (int32_t kb = 0; kb <= 3; ++kb)
        bed.addChild(std::make_unique<CalibScope>(kb, "B", CalibScope::BaseKind::DRAWER));
    int32_t pid = 0;
    for (const auto& keys : domains)
    {
        auto domain = std::make_unique<CalibScope>(keys[1], "D", CalibScope::DomainKind::PHYS_RACK);
        const double x0 = -150.0 + 75.0 * keys[0];
        const double y0 = 100.0 + 120.0 * (keys[1] - 1);
        CRESR range;
        range.extend(Vector3(x0, y0, 0));
        range.extend(Vector3(x0 + 70, y0 + 110, 0));
        domain->setRange(range);
        for (const Vector3& at : {Vector3(x0 + 5, y0 + 5, -28.6), Vector3(x0 + 65, y0 + 5, -28.6), Vector3(x0 + 35, y0 + 100, -28.6)})
        {
            domain->Computational.NormPose.push_back(Measured(pid++, at));
            domain->Computational.AltPose.push_back(CMR());
        }
        bed.findByKeys({keys[0]})->addChild(std::move(domain));
    }
}

void UpdateTree(RobotCalibrationEngine& bed)
{
    std::vector<CalibScope*> scopes;
    bed.listAll(scopes);
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
        (*it)->update((*it)->level != CSL_DOMAIN);
}

void TranslateWithSevenDomains(benchmark::State& state)
{
    RobotCalibrationEngine bed;
    BuildBed(bed);
    UpdateTree(bed);
    const Vector3 nominal(80.0, 250.0, -28.6);
    for (auto _ : state)
    {
        CalibTrnsl request(CSL_DOMAIN, nominal);
        request.AllowScopeLevelFallB = true;
        bed.translate(request);
        benchmark::DoNotOptimize(request.XYZ_Calib);
    }
}
BENCHMARK(TranslateWithSevenDomains);

void FitTwentyMarks(benchmark::State& state)
{
    std::vector<CMR> marks;
    for (int32_t i = 0; i < 20; ++i)
        marks.push_back(Measured(i, Vector3(-140.0 + 14.0 * i, 110.0 + 11.0 * (i % 7), -28.6)));
    RTC fit;
    int32_t evaluations = 0;
    for (auto _ : state)
    {
        fit.reset(20);
        fit.setPoints(marks);
        if (fit.fit() != CUR_UPDATE_OK)
            state.SkipWithError("the fit did not succeed");
        evaluations = fit.fitter->evaluationCount();
    }
    state.counters["evaluations"] = evaluations;
}
BENCHMARK(FitTwentyMarks)->Unit(benchmark::kMicrosecond);

void UpdateTheWholeTree(benchmark::State& state)
{
    RobotCalibrationEngine bed;
    BuildBed(bed);
    for (auto _ : state)
        UpdateTree(bed);
}
BENCHMARK(UpdateTheWholeTree)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
