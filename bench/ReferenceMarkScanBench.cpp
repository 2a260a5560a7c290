// Times of the two-dimensional reference-mark scan's evaluation and plot over a full scan: 40 tracks
// across a mark of radius 1 mm, 20 sensor edges on each, counts converted through the robot's real Y
// and theta motors. The evaluation converts every edge and samples every track into the bounding boxes;
// each run gets the tracks anew, so that it recomputes everything.

#include "MotorTestSupport.h"
#include "RCP.h"
#include "ReferenceMarkScanData_ThetaY2DScan.h"
#include "ReferenceMarkTrack.h"
#include "RobotMotorRegistry.h"
#include "TextPlot.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
constexpr int32_t TRACKS = 40;
constexpr int32_t EDGES_PER_TRACK = 20;
constexpr double MARK_RADIUS = 1000.0;

MotorCell& Motors()
{
    static MotorCell* const cell = [] {
        auto* made = new MotorCell(false);
        RobotMotorRegistry::instance().setMotors(made->y.get(), made->theta.get(), made->z.get());
        return made;
    }();
    return *cell;
}

RobotCoordTrans_ReflectionSensorDetector Nominal()
{
    return RobotCoordTrans_ReflectionSensorDetector(PhysPosYTZ(150000.0, 60.0, -28600.0), RCP::zero());
}

// A scan with its tracks: chords of a circle of 3 mm around the mark, as the polygon scan moves, with the
// edges spread along each chord.
std::unique_ptr<ReferenceMarkScanData_ThetaY2DScan> FullScan()
{
    Motors();
    RobotCoordTrans_ReflectionSensorDetector translation = Nominal();
    auto scan = std::make_unique<ReferenceMarkScanData_ThetaY2DScan>(
        translation, MARK_RADIUS, ReferenceMarkScanData_ThetaY2DScan::RMSD_TY2D_ROBUST_SCAN, 31, 3.0, 8, 100.0, 3.0, 2.0);
    const PhysPosXYZ center = translation.xyz();
    const auto corner = [&](int32_t index) {
        const double angle = 2.0 * std::numbers::pi * index / 31.0;
        PhysPosXYZ xyz(center.x + 3000.0 * std::cos(angle), center.y + 3000.0 * std::sin(angle));
        xyz.z = center.z;
        xyz.poseSelector = POSE_YT_SPECIFIC;
        xyz.poseRange = translation.ytz().poseRange;
        PhysPosYTZ joint;
        translation.translateToYTZ(xyz, joint);
        return joint;
    };
    const YAxisMotor& y = *RobotMotorRegistry::instance().yMotor;
    const ThetaMotor& theta = *RobotMotorRegistry::instance().thetaMotor;
    for (int32_t i = 0; i < TRACKS; ++i)
    {
        const PhysPosYTZ start = corner(i * 15);
        const PhysPosYTZ end = corner(i * 15 + 15);
        auto track = std::make_unique<ReferenceMarkTrack>(start, end);
        track->setDirection(i % 2 == 0 ? -1 : 1);
        for (int32_t e = 0; e < EDGES_PER_TRACK; ++e)
        {
            const double f = (e + 0.5) / EDGES_PER_TRACK;
            track->addRawEdge(e % 2 == 0, theta.positionToCounts(start.theta + f * (end.theta - start.theta)),
                              y.positionToCounts(start.y + f * (end.y - start.y)));
        }
        scan->addTrack(std::move(track));
    }
    return scan;
}

void Evaluate(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<ReferenceMarkScanData_ThetaY2DScan> scan = FullScan();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scan->evaluate());
        state.PauseTiming();
        scan.reset();
        state.ResumeTiming();
    }
    std::unique_ptr<ReferenceMarkScanData_ThetaY2DScan> scan = FullScan();
    scan->evaluate();
    state.counters["edges"] = scan->pointCountTotal();
    state.counters["scanned_mm"] = (scan->ScanXHi - scan->ScanXLo) / 1000.0;
    state.SetLabel("40 tracks of 20 edges, goal below 10 ms");
}
BENCHMARK(Evaluate)->Unit(benchmark::kMillisecond);

void BuildGraph(benchmark::State& state, bool render)
{
    std::unique_ptr<ReferenceMarkScanData_ThetaY2DScan> scan = FullScan();
    scan->evaluate();
    for (auto _ : state)
    {
        std::unique_ptr<TextPlot> plot = scan->buildGraph();
        if (render)
            benchmark::DoNotOptimize(plot->GetText());
        benchmark::DoNotOptimize(plot);
    }
    state.SetLabel(render ? "built and rendered" : "built, goal below 5 ms");
}
BENCHMARK_CAPTURE(BuildGraph, Built, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildGraph, BuiltAndRendered, true)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
