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
#include "ActionRequester.h"
#include "AllocationCounter.h"
#include "BLDCCombinedRampMoveAction.h"
#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "BLDCMotorAction.h"
#include "CallInHost.h"
#include "DeviceHostFrame.h"
#include "DiagTestReceiver.h"
#include "EventTargetRecorder.h"
#include "FPGASimulDriver.h"
#include "InterruptController.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqDeviceWait.h"
#include "PelkoSimulFPGA.h"
#include "ThetaMotor.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

namespace
{
using S = PelkoSimulFPGA;
using CRM = BLDCCombinedRampMoveAction;

constexpr double PERIOD_MS = 20.0;
constexpr int FPGA_TICKS_PER_CYCLE = 5;
constexpr int CYCLES_PER_WAIT_TICK = OpSeqDeviceWait::PERIOD_MS / static_cast<int>(PERIOD_MS);
constexpr int CYCLES_PER_BATCH = 100;
// Slow enough that the move runs through the whole benchmark: one count a millisecond.
constexpr int32_t SPEED_CNTS_PER_MS = 1;

// The robot's drives in a device process of a block of their own, as the robot module hosts them.
class RobotDrives
{
public:
    RobotDrives() : block(OSUtil::CreateBlock("TransportTick", 0, "", true))
    {
        fpga.DriverInit();
        interrupts.init();
        PelkoSimulFPGA::resetClassStateForTest();
        frame = std::make_unique<DeviceHostFrame>(block, events, "TransportTickCore", "RobotMotors",
                                                  CYCLES_PER_WAIT_TICK,
                                                  [&] { factory = std::make_unique<ObjectDefinitionFactory>(false); });
        frame->Run([&] {
            const int32_t owner = frame->host->GetPid();
            z = std::make_unique<ZAxisMotor>(0, "ZAXIS", S::Z_MOTOR_BLOCK, S::Z_CONTROLLER_BLOCK, owner, PERIOD_MS);
            y = std::make_unique<YAxisMotor>(1, "YAXIS", S::Y_MOTOR_BLOCK, S::Y_CONTROLLER_BLOCK, owner, PERIOD_MS);
            theta = std::make_unique<ThetaMotor>(2, "THETA", S::THETA_MOTOR_BLOCK, S::THETA_CONTROLLER_BLOCK, owner,
                                                 PERIOD_MS);
            for (BLDCMotorOpSeqDev* motor : Motors())
            {
                motor->registerTagWithHandler(0, 0);
                frame->host->addDevice(motor);
            }
            crm = std::make_unique<BLDCCombinedRampMoveOpSeqDev>(
                BLDCCombinedRampMoveOpSeqDev::Registers{S::CBR_CONTROL, 0x40000604, S::CBR_SPEED, S::CBR_END,
                                                        S::CBR_POSITION},
                0.00005);
            frame->host->addDevice(crm.get());
            factory->Start();
        });
        frame->Start({z.get(), y.get(), theta.get(), crm.get()});
        frame->ActivateTags({z.get(), y.get(), theta.get()});
        requester = std::make_unique<ActionRequester>(block, "TransportTickRequester");
        simulation.tick();  // the initial image
    }
    ~RobotDrives()
    {
        requester.reset();
        frame->End([&] {
            crm.reset();
            theta.reset();
            y.reset();
            z.reset();
            factory.reset();
        });
        OSUtil::KillBlock(block);
    }

    std::vector<BLDCMotorOpSeqDev*> Motors() const { return {z.get(), y.get(), theta.get()}; }
    // One control cycle as the program plays it, the devices' part on their host thread.
    void Cycle()
    {
        frame->Run([&] {
            for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
                simulation.tick();
            frame->Cycle();
        });
        CallInHost(*theta, [] {});
    }
    // A combined move of Y and theta towards the far ends of their travel.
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
                     (crm->getMonitorState() & BLDCCombinedRampMoveOpSeqDev::MonitorState::TERMINATED) == 0;
        });
        return moving;
    }

    FPGASimulDriver fpga;
    InterruptController interrupts;
    PelkoSimulFPGA simulation;
    EventTargetRecorder events;
    const int32_t block;
    DiagTestReceiver diag{block};
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<DeviceHostFrame> frame;
    std::unique_ptr<ZAxisMotor> z;
    std::unique_ptr<YAxisMotor> y;
    std::unique_ptr<ThetaMotor> theta;
    std::unique_ptr<BLDCCombinedRampMoveOpSeqDev> crm;
    std::unique_ptr<ActionRequester> requester;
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
            drives.frame->Run([&] {
                for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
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
