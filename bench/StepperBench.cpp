// Open-loop stepper axes: the acquisition tick's evaluateMove and the simulated FPGA's simulateTick for
// six axes (time per axis and tick, allocations per tick), the same tick through the axis devices' fill
// into one channel signal, the arrival tick of a move on the time seam
// against simulateStep's arithmetic, and a move on the real 4 ms clock (tick lateness p99, move time
// against the tick count).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "AcquisitionChannel.h"
#include "AllocationCounter.h"
#include "OLStepperEncMoveControl.h"
#include "StepperTestSupport.h"

namespace
{
constexpr int AXES = 6;

// A forward move of each bench axis towards target at speedCounts.
void StartBenchMove(OLStepperEncDrive& drive, int32_t target, int32_t speedCounts)
{
    drive.startMove(target, speedCounts, 5, 0, false, false, nullptr, speedCounts, 0, OLStepperMotorDrive::DIR_FORWARD);
}

// The counters of a six-axis tick benchmark: time per axis and tick, allocations per tick.
void SetTickCounters(benchmark::State& state, uint64_t allocationsInLoop)
{
    state.counters["ns_per_axis"] = benchmark::Counter(static_cast<double>(state.iterations()) * AXES,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

struct Axes
{
    Axes(int32_t target, int32_t speedCounts)
    {
        names.reserve(AXES);
        for (int i = 0; i < AXES; ++i)
        {
            StepperAxisSetup setup;
            names.push_back("BenchAxis" + std::to_string(i));
            setup.name = names.back().c_str();
            setup.base = StepperRegisters::BASE + 0x100 * i;
            setup.stepsPerCount = Rational(4);
            setup.maxSpeed = 100000;
            drives.push_back(MakeStepperDrive(setup, new OLStepperEncMoveControl(false, 0, 1000)));
            StartBenchMove(*drives.back(), target, speedCounts);
        }
    }
    TestFpga fpga;
    std::vector<std::string> names;  // reserved: the drives keep pointers to the names
    std::vector<std::unique_ptr<OLStepperEncDrive>> drives;
};

void BM_EvaluateAndSimulateSixAxes(benchmark::State& state)
{
    Axes axes(1000000000, 250);
    int32_t enc = 0, steps = 0, status = 0;
    uint64_t allocationsInLoop = 0;
    for (auto _ : state)
    {
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        for (auto& drive : axes.drives)
        {
            benchmark::DoNotOptimize(drive->evaluateMove(enc, steps, status));
            benchmark::DoNotOptimize(drive->simulateTick());
        }
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    }
    SetTickCounters(state, allocationsInLoop);
}
BENCHMARK(BM_EvaluateAndSimulateSixAxes);

// The acquisition tick of six axis devices as their channel makes it: the channel's tick has each device
// fill (evaluateMove and four values) its pooled signal and sends it to no process, which puts it back
// into the pool; then the FPGA simulation of each drive. The channel owns its signal.
void BM_FillAndSimulateSixAxes(benchmark::State& state)
{
    TestFpga fpga;
    AcquisitionChannel channel(1);
    // Every tick, to no destination and not through the raw-data timer: one signal is enough.
    channel.define(1, 0, 0, 0, 4 * AXES, 1, false, 0);
    std::vector<std::string> names;
    names.reserve(AXES);  // the devices keep pointers to the names
    std::vector<std::unique_ptr<OLStepperMotorOpSeqDev>> devices;
    for (int i = 0; i < AXES; ++i)
    {
        names.push_back("BenchDevice" + std::to_string(i));
        devices.push_back(std::make_unique<OLStepperMotorOpSeqDev>(
            StepperDeviceConfig(i, names.back().c_str(), StepperRegisters::BASE + 0x100 * i, true, Rational(4),
                                new OLStepperEncMoveControl(false, 0, 1000))));
        StartBenchMove(devices.back()->getDrive(), 1000000000, 250);
        channel.attach(devices.back().get());
    }
    uint64_t allocationsInLoop = 0;
    for (auto _ : state)
    {
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        channel.step(0);
        for (auto& device : devices)
            benchmark::DoNotOptimize(device->getDrive().simulateTick());
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    }
    SetTickCounters(state, allocationsInLoop);
    devices.clear();
}
BENCHMARK(BM_FillAndSimulateSixAxes);

// A move of N steps at speed register value v arrives on tick ceil(N / (v * 4 / 1000)) exactly.
void BM_SeamMoveArrivalTick(benchmark::State& state)
{
    const int32_t stepsToGo = static_cast<int32_t>(state.range(0));
    TestFpga fpga;
    StepperAxisSetup setup;
    setup.name = "SeamAxis";
    setup.stepsPerCount = Rational(1);
    auto drive = MakeStepperDrive(setup, new OLStepperEncMoveControl(false, 0, 1000));
    int64_t mismatches = 0;
    for (auto _ : state)
    {
        drive->writeSteps(0);
        drive->setTargetPos(stepsToGo);
        drive->writeMaxSpeed(1750);  // 7 steps per tick
        drive->modifyControl(0, OLStepperMotorDrive::CTRL_RUN);
        int64_t ticks = 0;
        do
            ++ticks;
        while (!drive->simulateTick());
        const int64_t expected = (stepsToGo + 6) / 7;
        mismatches += ticks != expected;
    }
    state.counters["tick_mismatches"] = static_cast<double>(mismatches);
    if (mismatches != 0)
        state.SkipWithError("a move did not arrive on the computed tick");
}
BENCHMARK(BM_SeamMoveArrivalTick)->Arg(1)->Arg(19)->Arg(1000);

// A one-second move on the real clock, ticked every 4 ms by a thread of its own.
void BM_RealClockMove(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    TestFpga fpga;
    StepperAxisSetup setup;
    setup.name = "ClockAxis";
    setup.stepsPerCount = Rational(1);
    auto drive = MakeStepperDrive(setup, new OLStepperEncMoveControl(false, 0, 1000));
    const int32_t stepsToGo = 1000;  // 4 steps per tick: 250 ticks
    const int64_t expectedTicks = 250;
    for (auto _ : state)
    {
        drive->writeSteps(0);
        drive->setTargetPos(stepsToGo);
        drive->writeMaxSpeed(1000);
        drive->modifyControl(0, OLStepperMotorDrive::CTRL_RUN);
        std::vector<double> lateness;
        lateness.reserve(expectedTicks + 10);
        const Clock::time_point start = Clock::now();
        Clock::time_point due = start;
        bool arrived = false;
        while (!arrived)
        {
            due += std::chrono::milliseconds(OLStepperMotorDrive::SIMULATION_TICK_MS);
            std::this_thread::sleep_until(due);
            lateness.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
            arrived = drive->simulateTick();
        }
        const double moveMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::sort(lateness.begin(), lateness.end());
        state.counters["lateness_p99_ms"] = lateness[lateness.size() * 99 / 100];
        state.counters["move_ms"] = moveMs;
        state.counters["tick_count_ms"] =
            static_cast<double>(lateness.size()) * OLStepperMotorDrive::SIMULATION_TICK_MS;
        // The measured move time against the tick count, in ticks.
        state.counters["ticks_off"] = (moveMs - expectedTicks * 4.0) / 4.0;
    }
}
BENCHMARK(BM_RealClockMove)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
