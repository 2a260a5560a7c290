// Combined ramp moves: the common ramp of two and three motors (distances, factors, virtual limits, speed
// value, divider and the adapted limits), traces off; the device's monitor tick (fill and receive of the
// acquisition cycle) while it watches the ramp generator and three moving drives, traces off (time per
// tick, allocations per tick); and the arrival together of two axes moved by the ramp generator's
// stand-in, on the seam and on the real clock with 5 ms cycles: the cycles from the ramp's end to the
// move's end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "AcquisitionChannel.h"
#include "AcquisitionChannelSignal.h"
#include "AllocationCounter.h"
#include "BLDCCombinedRampMoveAction.h"
#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "BLDCCombinedRampTestSupport.h"
#include "BLDCDeviceTestSupport.h"
#include "OSUtilSignal.h"

namespace
{
using A = BLDCMotorAction;
using CRM = BLDCCombinedRampMoveAction;
using TM = BLDCMotorDrive::TransientMonitorState;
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
BENCHMARK(BM_ComputeRamp)->Arg(2)->Arg(3);

// A cell of three axes and the combined-ramp device whose axes have found their index.
std::unique_ptr<BLDCCell> ReadyCell(bool thirdAxis)
{
    auto cell = std::make_unique<BLDCCell>(0, 0, true, thirdAxis);
    for (BLDCMotorOpSeqDev* axis : cell->Axes())
        (void)cell->Finish(new A(axis->getMotorId(), A::FIND_INDEX, 100));
    return cell;
}

// A combined move of every axis of the cell, axis i by distance / (i + 1) counts.
CRM* MoveAllAxes(BLDCCell& cell, int32_t distance, double speed)
{
    auto* action = new CRM(CRM::CRM_MOVE_RELATIVE);
    int32_t divisor = 1;
    for (BLDCMotorOpSeqDev* axis : cell.Axes())
        action->addMotorJob(CombinedRampJob(axis, 0, distance / divisor++, speed, 10));
    return action;
}

constexpr int TICKS_PER_BATCH = 1000;

void BM_MonitorTickThreeDrives(benchmark::State& state)
{
    std::unique_ptr<BLDCCell> cell = ReadyCell(true);
    CRMRequester requester(cell->block);
    // Far enough that the ramp and every drive run through the whole benchmark.
    OSUtil::Send(MoveAllAxes(*cell, 2000000000, 20), requester.pid);
    bool moving = false;
    for (int cycle = 0; cycle < 1000 && !moving; ++cycle)
    {
        cell->Tick();
        cell->InHost(*cell->one, [&] {
            moving = !cell->crm->isIdle(0);
            for (BLDCMotorOpSeqDev* axis : cell->Axes())
            {
                const uint32_t monitor = axis->getDrive().getTransientMonitorState();
                moving = moving && (monitor & (TM::MOVE | TM::TERMINATED)) == TM::MOVE;
            }
        });
    }
    if (!moving)
        state.SkipWithError("the combined move did not start");
    // No cycle is played meanwhile: the batches run in the host process, where the device takes its
    // cycles, on a signal of its own.
    AcquisitionChannel channel(1);
    AcquisitionChannelSignal signal(&channel, 8);
    uint64_t allocationsInLoop = 0;
    uint64_t ticks = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        cell->InHost(*cell->one, [&] {
            const uint64_t before = allocations.load(std::memory_order_relaxed);
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < TICKS_PER_BATCH; ++i)
            {
                cell->crm->fill(&signal);
                cell->crm->consume(&signal);
                signal.free();
            }
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
            state.SetIterationTime(elapsed.count());
            seconds += elapsed.count();
        });
        ticks += TICKS_PER_BATCH;
    }
    bool stillMoving = false;
    cell->InHost(*cell->one, [&] {
        stillMoving = (cell->crm->getMonitorState() & BLDCCombinedRampMoveOpSeqDev::CombinedRampMonitorState::TERMINATED) == 0 &&
                      !cell->crm->isIdle(0);
    });
    if (!stillMoving)
        state.SkipWithError("the combined move ended during the benchmark");
    state.counters["ns_per_tick"] = seconds * 1e9 / static_cast<double>(std::max<uint64_t>(ticks, 1));
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocationsInLoop) / static_cast<double>(std::max<uint64_t>(ticks, 1));
    // The ramp would run for days: the device's abort ends the move.
    cell->InHost(*cell->one, [&] {
        cell->crm->abortStart();
        cell->crm->abortDone();
    });
    (void)WaitUntil([&] {
        cell->Tick();
        return !requester.Returned().empty();
    });
}
BENCHMARK(BM_MonitorTickThreeDrives)->UseManualTime()->Iterations(200);

// Two axes by 4000 and 2000 counts at 20 counts/ms: the cycles from the first one after which the ramp
// generator has ended to the end of the move (every drive's monitor has terminated by then), and the
// cycles of the whole move. On the seam (argument 0) the cycles are counted, the device asked after each
// one on its host thread whether it is idle again; on the real clock (1), one cycle every 5 ms, the move's
// return is looked for every 0.1 ms and the times are given in cycles.
void BM_ArrivalTogether(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const bool realClock = state.range(0) != 0;
    double lateCycles = 0;
    double moveCycles = 0;
    for (auto _ : state)
    {
        std::unique_ptr<BLDCCell> cell = ReadyCell(false);
        CRMRequester requester(cell->block);
        OSUtil::Send(MoveAllAxes(*cell, 4000, 20), requester.pid);
        const Clock::time_point start = Clock::now();
        Clock::time_point next = start;
        Clock::time_point rampEnd = start;
        Clock::time_point end = start;
        int rampEndCycle = -1;
        int endCycle = -1;
        bool started = false;
        for (int cycle = 1; cycle <= 10000 && endCycle < 0; ++cycle)
        {
            cell->Tick();
            const bool running = (cell->fpga.fpga.GetRegister32(BLDCRampRegisters::CONTROL) &
                                  BLDCCombinedRampMoveOpSeqDev::RAMP_RUNNING) != 0;
            started = started || running;
            if (started && !running && rampEndCycle < 0)
            {
                rampEndCycle = cycle;
                rampEnd = Clock::now();
            }
            if (!realClock)
            {
                bool idle = false;
                cell->InHost(*cell->one, [&] { idle = cell->crm->isIdle(0); });
                if (started && idle)
                    endCycle = cycle;
                continue;
            }
            next += std::chrono::milliseconds(static_cast<int>(BLDCCell::TICK_MS));
            while (endCycle < 0 && Clock::now() < next)
            {
                end = Clock::now();
                if (!requester.Returned().empty())
                    endCycle = cycle;
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            std::this_thread::sleep_until(next);
        }
        (void)WaitUntil([&] { return !requester.Returned().empty(); });
        if (endCycle < 0 || rampEndCycle < 0 || requester.Returned().empty() ||
            requester.Returned().front().reply != A::RA_DONE)
            state.SkipWithError("the combined move did not end with its ramp");
        if (realClock)
        {
            const std::chrono::duration<double, std::milli> late = end - rampEnd;
            const std::chrono::duration<double, std::milli> whole = end - start;
            lateCycles = late.count() / BLDCCell::TICK_MS;
            moveCycles = whole.count() / BLDCCell::TICK_MS;
        }
        else
        {
            lateCycles = endCycle - rampEndCycle;
            moveCycles = endCycle;
        }
    }
    state.counters["cycles_after_ramp_end"] = lateCycles;
    state.counters["move_cycles"] = moveCycles;
}
BENCHMARK(BM_ArrivalTogether)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
