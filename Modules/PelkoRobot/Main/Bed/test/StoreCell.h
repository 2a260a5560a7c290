#pragma once

#include "BLDCDeviceCallSig.h"
#include "CoreConfiguration.h"
#include "DeviceRobotCalibStore.h"
#include "EventController.h"
#include "EventControllerInstance.h"
#include "EventTargetRecorder.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqDeviceProcess.h"
#include "UserConds.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A start of the robot's core for the calibration store: a block with a hosting object-definition
// factory and the device process "PelkoRobot" that hosts the store and the other devices given, through
// INIT phases 1 to 3 (phase 3 of the store on its host). The settings of the core "StoreCell" stay from one start to the next as
// the registry keeps them. With a controller the block has, as the robot's core, an event controller, which
// keeps the triggers the devices send, and a process with the block's device locking. Made and used on the
// test's thread.
class StoreCell
{
public:
    explicit StoreCell(std::vector<BedDevice*> others = {}, bool withController = false)
        : others(std::move(others)), block(OSUtil::CreateBlock("StoreCell", 0, "", true))
    {
        Run([&] {
            core = std::make_unique<CoreConfiguration>("StoreCellCore");
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            if (withController)
            {
                // The controller and the locking take their phases apart from the cell's: the controller
                // takes triggers only from its phase 3 on, which the cell's other processes do not run.
                controllerInit = new InitSignal(block, 0);
                target = std::make_unique<EventTargetRecorder>();
                target->Enter(*controllerInit);
                AppProcess::SetInitSignal(controllerInit);
                controller = std::make_unique<EventControllerInstance>(true);
                locking = std::make_unique<OpSeqDeviceProcess>("RobotLocking", false, 25);
                locking->Start();
                AppProcess::SetInitSignal(init);
            }
            factory = std::make_unique<ObjectDefinitionFactory>(false);
            host = std::make_unique<OpSeqDeviceProcess>("PelkoRobot", true, 25);
            AppProcess::SetInitSignal(nullptr);
            host->addDevice(&store);
            for (BedDevice* device : this->others)
                host->addDevice(device);
            factory->Start();
            host->Start();
        });
        Run([&] {
            runInitPhase(1, init);
            runInitPhase(2, init);
            if (controller != nullptr)
                for (int32_t phase = 1; phase <= 3; ++phase)
                    runInitPhase(phase, controllerInit);
        });
        InHost([&] { store.initPhase3(nullptr); });
    }
    ~StoreCell()
    {
        Run([&] {
            host.reset();
            locking.reset();
            store.leaveHost();
            for (BedDevice* device : others)
                device->leaveHost();
            factory.reset();
            // The controller ends before the block's condition sets go: its thread may still read them.
            if (controller != nullptr)
            {
                controller.reset();
                UserConds::destroy();
            }
            core.reset();
        });
        if (init != nullptr)
            init->free();
        if (controllerInit != nullptr)
            controllerInit->free();
        OSUtil::KillBlock(block);
    }
    StoreCell(const StoreCell&) = delete;
    StoreCell& operator=(const StoreCell&) = delete;

    // Runs body in a process of the block.
    void Run(const std::function<void()>& body) const
    {
        FunctionProcess runner("StoreCellRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); })) << "the body run in the block did not return";
    }
    // Runs body on the store's host thread, that of every device of the cell.
    void InHost(const std::function<void()>& body)
    {
        std::string text;
        EXPECT_EQ(0, BLDCDeviceCallSig::call(
                         store,
                         [&](std::string&) {
                             body();
                             return 0;
                         },
                         text));
    }

    // The triggers the block's controller has handled, oldest first; none without a controller.
    std::vector<int32_t> Triggers() const
    {
        return controller == nullptr ? std::vector<int32_t>() : controller->getController()->getTriggers();
    }

    DeviceRobotCalibStore& store = *DeviceRobotCalibStore::instance();
    const std::vector<BedDevice*> others;
    const int32_t block;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<OpSeqDeviceProcess> host;
    InitSignal* controllerInit = nullptr;
    std::unique_ptr<EventTargetRecorder> target;
    std::unique_ptr<EventControllerInstance> controller;
    std::unique_ptr<OpSeqDeviceProcess> locking;
};
