// Brushless-DC axis devices: one acquisition cycle per axis through the device — the motor's register
// responder, the tick's fill (the drive's readHardwareStatus) and the host's receive (the per-tick
// supervision with the drive's update) — for two axes in a running monitored move, traces off (time per
// axis and cycle, allocations per cycle); and the cycle on which a 5000-count move at 100 counts/ms
// ends on the time seam, against the responder's path (500 counts per 5 ms cycle: the target is reached
// on cycle 10, the monitor sees the axis stand inside the drop zone on cycle 11).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "AcquisitionChannel.h"
#include "AcquisitionChannelSignal.h"
#include "AllocationCounter.h"
#include "BLDCMotorOpSeqDev.h"
#include "BLDCTestSupport.h"
#include "TestFpga.h"
#include "TraceSignalProbe.h"

namespace
{
constexpr int AXES = 2;
constexpr double TICK_MS = 5.0;
constexpr int CHANNEL_VALUES = 8;

struct Axis
{
    explicit Axis(int index)
        : fpgaMade((fpga(), true)), device(index + 1, index + 1, "BenchAxis", BLDCAxisRegisters::motorBase(index),
                 BLDCAxisRegisters::controllerBase(index), 0, TICK_MS),
          responder(fpga().fpga, BLDCAxisRegisters::motorBase(index), BLDCAxisRegisters::controllerBase(index),
                    TICK_MS),
          signal(&channel, CHANNEL_VALUES)
    {
    }
    // One cycle: the motor moves, the tick fills the signal, the host takes it back.
    void cycle()
    {
        responder.tick();
        device.fill(&signal);
        device.receive(&signal);
        signal.free();
    }
    bool ended()
    {
        return (device.getDrive().getTransientMonitorState() & BLDCMotorDrive::TransientMonitorState::TERMINATED) != 0;
    }
    // The program's simulated FPGA; made by the first axis before its device takes the driver.
    static TestFpga& fpga()
    {
        static TestFpga theFpga;
        return theFpga;
    }

    bool fpgaMade;
    BLDCMotorOpSeqDev device;
    BLDCRegisterResponder responder;
    AcquisitionChannel channel{1};
    AcquisitionChannelSignal signal;
};

void BM_DeviceCycleTwoAxes(benchmark::State& state)
{
    std::unique_ptr<Axis> axes[AXES] = {std::make_unique<Axis>(0), std::make_unique<Axis>(1)};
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
    int cycles = 0;
    for (auto _ : state)
    {
        Axis axis(2);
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
}  // namespace

BENCHMARK_MAIN();
