// The monitor tick of the robot's drives while the transport's path move runs: the robot's three motors
// and the combined-ramp device hosted together on the robot's simulated motion hardware, a combined ramp
// move of Y and theta under way (a path move is a chain of them), and per control cycle the five ticks of
// the simulated FPGA and then the acquisition tick of the four devices (fill and receive of each), traces
// off. Reported: the time of a monitor tick and the allocations in it (counters "ns_per_tick" and
// "allocs_per_tick", which must stay 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AcquisitionChannel.h"
#include "AcquisitionChannelSignal.h"
#include "AllocationCounter.h"
#include "BLDCCombinedRampMoveAction.h"
#include "BLDCMotorAction.h"
#include "OSUtilSignal.h"
#include "RobotDrivesHost.h"

namespace
{
using S = PelkoSimulFPGA;
using CRM = BLDCCombinedRampMoveAction;

constexpr int CYCLES_PER_BATCH = 100;
// Slow enough that the move runs through the whole benchmark: one count a millisecond.
constexpr int32_t SPEED_CNTS_PER_MS = 1;

// The robot's drives with a combined move of Y and theta towards the far ends of their travel.
class RobotDrives : public RobotDrivesHost
{
public:
    RobotDrives() : RobotDrivesHost("TransportTick") {}
    CRM* PathSegment()
    {
        auto* action = new CRM(CRM::CRM_MOVE_ABSOLUTE);
        CombinedRampMotorJob yJob;
        yJob.device = y.get();
        yJob.Pos_End_Cnts = S::yLimits().lower;
        yJob.Speed_Max_CntsPerMs = SPEED_CNTS_PER_MS;
        yJob.Acc_CntsPerMsMs = 1;
        CombinedRampMotorJob thetaJob = yJob;
        thetaJob.device = theta.get();
        thetaJob.Pos_End_Cnts = S::thetaLimits().upper;
        action->addMotorJob(yJob);
        action->addMotorJob(thetaJob);
        return action;
    }
    bool Moving()
    {
        bool moving = false;
        CallInHost(*theta, [&] {
            moving = !crm->isIdle(0) &&
                     (crm->getMonitorState() & BLDCCombinedRampMoveOpSeqDev::CombinedRampMonitorState::TERMINATED) == 0;
        });
        return moving;
    }
};

void MonitorTickDuringPathMove(benchmark::State& state)
{
    RobotDrives drives;
    // The axes find their index first, as the transport's referencing has them do.
    BLDCMotorOpSeqDev* const joints[] = {drives.y.get(), drives.theta.get()};
    for (BLDCMotorOpSeqDev* motor : joints)
        if (drives.requester->Finish(new BLDCMotorAction(motor->getMotorId(), BLDCMotorAction::INIT), [&] {
                drives.Cycle();
            }).reply != 0)
            state.SkipWithError("an axis did not find its index");
    const size_t initialised = drives.requester->Returned().size();
    // The failure's text, with the move's reply when it has come back.
    const auto failure = [&](const std::string& text) {
        const std::vector<ReturnedJob> back = drives.requester->Returned();
        return back.size() <= initialised ? text : text + ": reply " + std::to_string(back.back().reply);
    };
    OSUtil::Send(drives.PathSegment(), drives.requester->pid);
    for (int cycle = 0; cycle < 100 && !drives.Moving(); ++cycle)
        drives.Cycle();
    if (!drives.Moving())
        state.SkipWithError(failure("the combined move did not start").c_str());
    std::vector<AcquisitionChannelClient*> clients;
    for (BLDCMotorOpSeqDev* motor : drives.Motors())
        clients.push_back(motor);
    clients.push_back(drives.crm.get());
    AcquisitionChannel channel(1);
    AcquisitionChannelSignal signal(&channel, 8);
    uint64_t allocationsInTicks = 0;
    uint64_t ticks = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        // The FPGA moves the axes on between the monitor ticks, which run on the devices' host thread.
        for (int cycle = 0; cycle < CYCLES_PER_BATCH; ++cycle)
        {
            drives.Run([&] {
                for (int tick = 0; tick < RobotDrives::FPGA_TICKS_PER_CYCLE; ++tick)
                    drives.simulation.tick();
            });
            CallInHost(*drives.theta, [&] {
                const uint64_t before = allocations.load(std::memory_order_relaxed);
                const auto start = std::chrono::steady_clock::now();
                for (AcquisitionChannelClient* client : clients)
                {
                    client->fill(&signal);
                    client->consume(&signal);
                    signal.free();
                }
                const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
                allocationsInTicks += allocations.load(std::memory_order_relaxed) - before;
                seconds += elapsed.count();
            });
        }
        ticks += CYCLES_PER_BATCH;
    }
    if (!drives.Moving())
        state.SkipWithError(failure("the combined move ended during the benchmark").c_str());
    state.counters["ns_per_tick"] = seconds * 1e9 / static_cast<double>(std::max<uint64_t>(ticks, 1));
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocationsInTicks) / static_cast<double>(std::max<uint64_t>(ticks, 1));
    // The move would run for minutes: the device's abort ends it.
    CallInHost(*drives.theta, [&] {
        drives.crm->abortStart();
        drives.crm->abortDone();
    });
    for (int cycle = 0; cycle < 100 && drives.requester->Returned().size() == initialised; ++cycle)
        drives.Cycle();
}
BENCHMARK(MonitorTickDuringPathMove)->Iterations(25)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
