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
#include "PelkoSimulFPGA.h"
#include "RobotDriveSet.h"
#include "ThetaMotor.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

#include <functional>
#include <memory>
#include <vector>

// The robot's three motors and the combined-ramp device in a device process of a block of their own, as
// the robot module hosts them, on the robot's simulated motion hardware, for tests and benchmarks that
// step the time one control cycle at a time. Made and used on one thread.
class RobotDrivesHost : public RobotDriveSet
{
public:
    explicit RobotDrivesHost(const char* blockName) : block(OSUtil::CreateBlock(blockName, 0, "", true))
    {
        fpga.DriverInit();
        interrupts.init();
        PelkoSimulFPGA::resetClassStateForTest();
        ThetaMotor::allowDefaultDriveObjectsAgain();
        frame = std::make_unique<DeviceHostFrame>(block, events, "RobotDrivesCore", "RobotMotors", CYCLES_PER_WAIT_TICK,
                                                  [&] { factory = std::make_unique<ObjectDefinitionFactory>(false); });
        Run([&] {
            MakeDrives(*frame);
            factory->Start();
        });
        StartDrives(*frame);
        requester = std::make_unique<ActionRequester>(block, "RobotDrivesRequester");
        // The first tick of the run writes the initial image.
        Cycle();
    }
    ~RobotDrivesHost()
    {
        requester.reset();
        frame->End([&] {
            DeleteDrives();
            factory.reset();
        });
        OSUtil::KillBlock(block);
    }
    RobotDrivesHost(const RobotDrivesHost&) = delete;
    RobotDrivesHost& operator=(const RobotDrivesHost&) = delete;

    void Run(const std::function<void()>& body) const { frame->Run(body); }
    // One control cycle, taken by the host before it returns.
    void Cycle() { CycleDrives(*frame, simulation); }

    FPGASimulDriver fpga;
    InterruptController interrupts;
    PelkoSimulFPGA simulation;
    EventTargetRecorder events;
    const int32_t block;
    DiagTestReceiver diag{block};
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<DeviceHostFrame> frame;
    std::unique_ptr<ActionRequester> requester;
};
