#pragma once

#include "ActionRequester.h"
#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "CallInHost.h"
#include "DeviceHostFrame.h"
#include "DiagTestReceiver.h"
#include "EventTargetRecorder.h"
#include "FPGASimulDriver.h"
#include "InterruptController.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqDeviceWait.h"
#include "PelkoSimulFPGA.h"
#include "ThetaMotor.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

#include <functional>
#include <memory>
#include <vector>

// The robot's three motors and the combined-ramp device in a device process of a block of their own, as
// the robot module hosts them, on the robot's simulated motion hardware, for tests and benchmarks that
// step the time: one control cycle of 20 ms is five ticks of the simulated FPGA and then the acquisition
// tick that supervises the drives. Made and used on one thread.
class RobotDrivesHost
{
public:
    static constexpr double PERIOD_MS = 20.0;
    static constexpr int FPGA_TICKS_PER_CYCLE = 5;
    static constexpr int CYCLES_PER_WAIT_TICK = OpSeqDeviceWait::PERIOD_MS / static_cast<int>(PERIOD_MS);

    explicit RobotDrivesHost(const char* blockName) : block(OSUtil::CreateBlock(blockName, 0, "", true))
    {
        using S = PelkoSimulFPGA;
        fpga.DriverInit();
        interrupts.init();
        PelkoSimulFPGA::resetClassStateForTest();
        ThetaMotor::allowDefaultDriveObjectsAgain();
        frame = std::make_unique<DeviceHostFrame>(block, events, "RobotDrivesCore", "RobotMotors", CYCLES_PER_WAIT_TICK,
                                                  [&] { factory = std::make_unique<ObjectDefinitionFactory>(false); });
        Run([&] {
            const int32_t owner = frame->host->GetPid();
            z = std::make_unique<ZAxisMotor>(0, "ZAXIS", S::Z_MOTOR_BLOCK, S::Z_CONTROLLER_BLOCK, owner, PERIOD_MS);
            y = std::make_unique<YAxisMotor>(1, "YAXIS", S::Y_MOTOR_BLOCK, S::Y_CONTROLLER_BLOCK, owner, PERIOD_MS);
            theta = std::make_unique<ThetaMotor>(2, "THETA", S::THETA_MOTOR_BLOCK, S::THETA_CONTROLLER_BLOCK, owner,
                                                 PERIOD_MS);
            for (PelkoBLDCMotor* motor : Motors())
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
        requester = std::make_unique<ActionRequester>(block, "RobotDrivesRequester");
        // The first tick of the run writes the initial image.
        Cycle();
    }
    ~RobotDrivesHost()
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
    RobotDrivesHost(const RobotDrivesHost&) = delete;
    RobotDrivesHost& operator=(const RobotDrivesHost&) = delete;

    std::vector<PelkoBLDCMotor*> Motors() const { return {z.get(), y.get(), theta.get()}; }
    void Run(const std::function<void()>& body) const { frame->Run(body); }
    // One control cycle, taken by the host before it returns.
    void Cycle()
    {
        Run([&] {
            for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
                simulation.tick();
            frame->Cycle();
        });
        CallInHost(*theta, [] {});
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
