// Brushless-DC axes: one acquisition tick per axis — the motor's register responder, the tick's
// readHardwareStatus and the process's update — for two axes in a running monitored move, traces off
// (time per axis and tick, allocations per tick).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "AllocationCounter.h"
#include "BLDCTestSupport.h"
#include "TestFpga.h"

namespace
{
constexpr int AXES = 2;
constexpr double TICK_MS = 5.0;

struct Axis
{
    Axis(TestFpga& fpga, int index)
        : tag(&fpga.fpga, BLDCAxisRegisters::motorBase(index), static_cast<uint16_t>(index + 1), 0),
          drive(MakeBLDCDrive("BenchAxis", index, &tag, TICK_MS)),
          responder(fpga.fpga, BLDCAxisRegisters::motorBase(index), BLDCAxisRegisters::controllerBase(index), TICK_MS)
    {
        // Far enough that the monitor supervises a running move in every tick of the benchmark.
        drive->moveTo(2000000000, 20.0, 1250, TransientMonitorConfig());
    }
    void tick()
    {
        responder.tick();
        int32_t pos = 0, status = 0, ia = 0, ib = 0;
        BLDCMotorDrive::HardwareStatus hardware;
        drive->readHardwareStatus(pos, status, hardware, ia, ib);
        drive->update(pos, status, hardware, ia, ib, 25.0);
    }
    BLDCMotorTag tag;
    std::unique_ptr<BLDCMotorDrive> drive;
    BLDCRegisterResponder responder;
};

void BM_TickTwoAxes(benchmark::State& state)
{
    TestFpga fpga;
    std::unique_ptr<Axis> axes[AXES] = {std::make_unique<Axis>(fpga, 0), std::make_unique<Axis>(fpga, 1)};
    uint64_t allocationsInLoop = 0;
    for (auto _ : state)
    {
        const uint64_t before = allocations.load(std::memory_order_relaxed);
        for (auto& axis : axes)
            axis->tick();
        allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    }
    for (auto& axis : axes)
        if ((axis->drive->getTransientMonitorState() & BLDCMotorDrive::TransientMonitorState::TERMINATED) != 0)
            state.SkipWithError("the move ended during the benchmark");
    state.counters["ns_per_axis"] = benchmark::Counter(static_cast<double>(state.iterations()) * AXES,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_TickTwoAxes);
}

BENCHMARK_MAIN();
