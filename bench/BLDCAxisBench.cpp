// Brushless-DC axis devices: one acquisition cycle per axis through the device — the motor's register
// responder, the tick's fill (the drive's readHardwareStatus) and the host's receive (the per-tick
// supervision with the drive's update) — for two axes in a running monitored move, traces off (time per
// axis and cycle, allocations per cycle); and the cycle on which a 5000-count move at 100 counts/ms
// ends on the time seam, against the responder's path (500 counts per 5 ms cycle: the target is reached
// on cycle 10, the monitor sees the axis stand inside the drop zone on cycle 11).
// Through the device process of a test cell: the same move job on the seam and with 5 ms cycles on the
// real clock (its cycles from the device taking it to its end); the calibration job on the seam (real time) and
// on the real clock, against the sum of its waits, each rounded as the wait device rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "AcquisitionChannel.h"
#include "AcquisitionChannelSignal.h"
#include "AllocationCounter.h"
#include "BLDCDeviceTestSupport.h"
#include "BLDCMotorOpSeqDev.h"
#include "BLDCTestSupport.h"
#include "OpSeqActionWait.h"
#include "OpSeqWaitList.h"
#include "TestFpga.h"
#include "TraceSignalProbe.h"

namespace
{
constexpr int AXES = 2;
constexpr double TICK_MS = 5.0;
constexpr int CHANNEL_VALUES = 8;

struct Axis
{
    // The program's simulated FPGA, made before the device takes the driver.
    Axis(int index, TestFpga& fpga)
        : device(index + 1, index + 1, "BenchAxis", BLDCAxisRegisters::motorBase(index),
                 BLDCAxisRegisters::controllerBase(index), 0, TICK_MS),
          responder(fpga.fpga, BLDCAxisRegisters::motorBase(index), BLDCAxisRegisters::controllerBase(index),
                    TICK_MS),
          signal(&channel, CHANNEL_VALUES)
    {
    }
    // One cycle: the motor moves, the tick fills the signal, the host takes it back.
    void cycle()
    {
        responder.tick();
        device.fill(&signal);
        device.consume(&signal);
        signal.free();
    }
    bool ended()
    {
        return (device.getDrive().getTransientMonitorState() & BLDCMotorDrive::TransientMonitorState::TERMINATED) != 0;
    }
    BLDCMotorOpSeqDev device;
    BLDCRegisterResponder responder;
    AcquisitionChannel channel{1};
    AcquisitionChannelSignal signal;
};

void BM_DeviceCycleTwoAxes(benchmark::State& state)
{
    TestFpga fpga;
    std::unique_ptr<Axis> axes[AXES] = {std::make_unique<Axis>(0, fpga), std::make_unique<Axis>(1, fpga)};
    for (auto& axis : axes)
        axis->device.getDrive().moveTo(2000000000, 20.0, 1250, TransientMonitorConfig());
    uint64_t allocationsInLoop = 0;
    for (auto _ : state)
    {
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        for (auto& axis : axes)
            axis->cycle();
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    }
    for (auto& axis : axes)
        if (axis->ended())
            state.SkipWithError("the move ended during the benchmark");
    state.counters["ns_per_axis"] = benchmark::Counter(static_cast<double>(state.iterations()) * AXES,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_cycle"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    TraceSignalProbe::destroyInstance();
}
BENCHMARK(BM_DeviceCycleTwoAxes);

void BM_MoveEndCycleOnTheSeam(benchmark::State& state)
{
    TestFpga fpga;
    int cycles = 0;
    for (auto _ : state)
    {
        Axis axis(2, fpga);
        axis.responder.setPosition(0);
        TransientMonitorConfig config;
        config.DropZoneSize_cnts = 150;
        axis.device.getDrive().moveTo(5000, 100.0, 1250, config);
        for (cycles = 1; cycles <= 1000; ++cycles)
        {
            axis.cycle();
            if (axis.ended())
                break;
        }
        if (axis.device.getDrive().getMoveState().CurrPos != 5000)
            state.SkipWithError("the move did not end at its target");
    }
    state.counters["end_cycle"] = cycles;
    state.counters["expected_cycle"] = 11;
    TraceSignalProbe::destroyInstance();
}
BENCHMARK(BM_MoveEndCycleOnTheSeam);

using A = BLDCMotorAction;

// A cell whose first axis has found its index.
std::unique_ptr<BLDCCell> ReadyCell()
{
    auto cell = std::make_unique<BLDCCell>();
    (void)cell->Finish(new A(1, A::FIND_INDEX, 100));
    return cell;
}

// Executes the move of 5000 counts at 100 counts/ms and, once the device has taken it, answers the
// cycles until it has ended: ticked one by one on the seam, the device asked after each cycle on its host
// thread whether it is idle again, or every 5 ms on the real clock (the time until the move came back, in
// cycles).
double MoveCycles(BLDCCell& cell, bool realClock)
{
    const size_t before = cell.requester->Returned().size();
    cell.Execute(new A(1, A::MOVE_ABSOLUTE, 5000, 100, 1250, 0));
    const auto idle = [&] {
        bool idle = false;
        cell.InHost(*cell.one, [&] { idle = cell.one->isIdle(0); });
        return idle;
    };
    (void)WaitUntil([&] { return !idle(); });
    const auto start = std::chrono::steady_clock::now();
    int cycles = 0;
    auto next = start;
    bool ended = false;
    while (!ended && cycles < 10000)
    {
        cell.Tick();
        ++cycles;
        if (!realClock)
        {
            ended = idle();
            continue;
        }
        next += std::chrono::milliseconds(static_cast<int>(BLDCCell::TICK_MS));
        std::this_thread::sleep_until(next);
        ended = cell.requester->Returned().size() > before;
    }
    if (!realClock)
        return cycles;
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / BLDCCell::TICK_MS;
}

void BM_MoveJobCycles(benchmark::State& state)
{
    const bool realClock = state.range(0) != 0;
    double cycles = 0;
    for (auto _ : state)
    {
        std::unique_ptr<BLDCCell> cell = ReadyCell();
        cycles = MoveCycles(*cell, realClock);
    }
    state.counters["cycles"] = cycles;
}
BENCHMARK(BM_MoveJobCycles)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// The time the wait device takes for a wait of ms that arrives just after a tick, as each of a chain of
// waits does: the ticks until its list hands it out.
uint32_t RoundedWaitMs(uint32_t ms)
{
    OpSeqWaitList list(OpSeqDeviceWait::PERIOD_MS);
    OpSeqActionWait wait(ms);
    list.add(&wait);
    uint32_t ticks = 1;
    while (list.tick().empty())
        ++ticks;
    return ticks * OpSeqDeviceWait::PERIOD_MS;
}

// The calibration's waits, each rounded: first the rotation (1499994 / r ms for the default speed) and
// two phase steps of 100 ms, then for each measurement the coil sweep's 50 ms steps and its 500 ms
// settle.
uint32_t CalibrationWaitSumMs(double defaultSpeed)
{
    const int32_t r = std::max(1, speedToRegister(static_cast<int32_t>(defaultSpeed)));
    uint32_t measurement = RoundedWaitMs(500);
    for (int32_t u = 100; u > 0; u = u * 20 / 21)
        measurement += RoundedWaitMs(50);
    return RoundedWaitMs(static_cast<uint32_t>(1499994 / r)) + 2 * RoundedWaitMs(100) +
           BLDCMotorOpSeqDev::CALIB_STEPS * measurement;
}

void BM_CalibrationJob(benchmark::State& state)
{
    const bool realClock = state.range(0) != 0;
    double speed = 0;
    double elapsedMs = 0;
    for (auto _ : state)
    {
        std::unique_ptr<BLDCCell> cell = ReadyCell();
        cell->InHost(*cell->one, [&] { speed = cell->one->getMotorDefaultParams().Speed; });
        if (realClock)
            cell->Run([] { OpSeqDeviceWait::instance()->setTestTime(false); });
        const size_t before = cell->requester->Returned().size();
        const auto start = std::chrono::steady_clock::now();
        cell->Execute(new A(1, A::MEASURE_ENCODER_OFFSET));
        while (cell->requester->Returned().size() == before)
        {
            if (realClock)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                cell->Tick(BLDCCell::CYCLES_PER_WAIT_TICK);
        }
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        elapsedMs = elapsed.count();
        state.SetIterationTime(elapsedMs / 1000.0);
        if (cell->requester->Returned().back().reply != A::RA_DONE)
            state.SkipWithError("the calibration failed");
    }
    const uint32_t sum = CalibrationWaitSumMs(speed);
    state.counters["wait_sum_ms"] = sum;
    state.counters["time_per_wait_sum"] = elapsedMs / sum;
}
BENCHMARK(BM_CalibrationJob)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
