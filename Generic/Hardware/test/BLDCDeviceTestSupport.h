#pragma once

#include "AcquisitionController.h"
#include "ActionRequester.h"
#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "CallInHost.h"
#include "CoreConfiguration.h"
#include "DeviceHostFrame.h"
#include "EventControllerInstance.h"
#include "EventTargetRecorder.h"
#include "FunctionProcess.h"
#include "TagCore.h"
#include "InitSignal.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceSerial.h"
#include "OpSeqDeviceWait.h"
#include "RunnableObject.h"
#include "BLDCTestSupport.h"
#include "TestFpga.h"
#include "TimeOverSignal.h"
#include "TraceSignalProbe.h"
#include "UserConds.h"
#include "WaitUntil.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The requester of the brushless-DC tests.
using BLDCRequester = ActionRequester;

// Two brushless-DC axes in a block (of its own, or the one given) with a running core, its event
// controller and the block's wait device on test time: motor 1 "AxisOne" (motor number 1, tag "Motor01")
// and motor 2 "AxisTwo" (number 2, "Motor02") over the simulated FPGA's register memory, on request a
// third, motor 3 "AxisThree" ("Motor03"), a device process "BLDCHost" that hosts them and collects their
// acquisition channel, their tags activated in the program's tag handler, INIT phases 1 and 2 run. The
// events of the block reach the recorder events as the controller delivers them ("E66500,1"). With
// combinedRamp, the host also runs the combined-ramp device over the robot's ramp registers, collected
// on the same channel after the axes. Tick plays the acquisition cycle: first the register responders of
// the motors and the ramp generator's, then the acquisition tick, and every wait period of cycles a tick
// of the wait device. Made and used on the test's thread.
class BLDCCell
{
public:
    static constexpr uint32_t MOTOR_BASE_1 = BLDCAxisRegisters::MOTOR_BASE;
    static constexpr uint32_t MOTOR_BASE_2 = BLDCAxisRegisters::MOTOR_BASE + BLDCAxisRegisters::AXIS_STRIDE;
    static constexpr uint32_t CONTROLLER_BASE_1 = BLDCAxisRegisters::CONTROLLER_BASE;
    static constexpr uint32_t CONTROLLER_BASE_2 = BLDCAxisRegisters::CONTROLLER_BASE + BLDCAxisRegisters::AXIS_STRIDE;
    static constexpr uint32_t MOTOR_BASE_3 = BLDCAxisRegisters::MOTOR_BASE + 2 * BLDCAxisRegisters::AXIS_STRIDE;
    static constexpr uint32_t CONTROLLER_BASE_3 =
        BLDCAxisRegisters::CONTROLLER_BASE + 2 * BLDCAxisRegisters::AXIS_STRIDE;
    static constexpr double TICK_MS = 5.0;
    static constexpr int CYCLES_PER_WAIT_TICK = OpSeqDeviceWait::PERIOD_MS / static_cast<int>(TICK_MS);

    // distanceUnit: the first axis counts its moves and distance in it (0: no counting).
    explicit BLDCCell(int32_t inBlock = 0, int32_t distanceUnit = 0, bool combinedRamp = false, bool thirdAxis = false)
        : block(inBlock != 0 ? inBlock : OSUtil::CreateBlock("BLDCCell", 0, "", true)), ownBlock(inBlock == 0),
          frame(block, events, "BLDCCellCore", "BLDCHost", CYCLES_PER_WAIT_TICK)
    {
        Run([&] {
            one = std::make_unique<BLDCMotorOpSeqDev>(1, 1, "AxisOne", MOTOR_BASE_1, CONTROLLER_BASE_1, 0, TICK_MS);
            two = std::make_unique<BLDCMotorOpSeqDev>(2, 2, "AxisTwo", MOTOR_BASE_2, CONTROLLER_BASE_2, 0, TICK_MS);
            if (thirdAxis)
            {
                three = std::make_unique<BLDCMotorOpSeqDev>(3, 3, "AxisThree", MOTOR_BASE_3, CONTROLLER_BASE_3, 0,
                                                            TICK_MS);
            }
            if (distanceUnit != 0)
                one->setupTotalDistanceDiagCounter(distanceUnit);
            for (BLDCMotorOpSeqDev* axis : Axes())
            {
                axis->registerTagWithHandler(0, 0);
                host->addDevice(axis);
            }
            if (combinedRamp)
            {
                using R = BLDCRampRegisters;
                crm = std::make_unique<BLDCCombinedRampMoveOpSeqDev>(
                    BLDCCombinedRampMoveOpSeqDev::Registers{R::CONTROL, R::DIVIDER, R::SPEED, R::END, R::POSITION},
                    R::RAMP_TICK_S);
                host->addDevice(crm.get());
                std::vector<BLDCRegisterResponder*> responders{&responderOne, &responderTwo};
                if (three)
                    responders.push_back(&responderThree);
                ramp = std::make_unique<BLDCRampResponder>(fpga.fpga, responders, TICK_MS);
            }
        });
        const std::vector<BLDCMotorOpSeqDev*> axes = Axes();
        std::vector<AcquisitionChannelClient*> acquired(axes.begin(), axes.end());
        if (crm)
            acquired.push_back(crm.get());
        frame.Start(acquired);
        frame.ActivateTags(axes);
        requester = std::make_unique<BLDCRequester>(block);
    }
    ~BLDCCell()
    {
        requester.reset();
        frame.End([&] {
            crm.reset();
            one.reset();
            two.reset();
            three.reset();
        });
        if (ownBlock)
            OSUtil::KillBlock(block);
    }
    BLDCCell(const BLDCCell&) = delete;
    BLDCCell& operator=(const BLDCCell&) = delete;

    // The axes of the cell, first to last.
    std::vector<BLDCMotorOpSeqDev*> Axes() const
    {
        std::vector<BLDCMotorOpSeqDev*> axes{one.get(), two.get()};
        if (three)
            axes.push_back(three.get());
        return axes;
    }
    void Run(const std::function<void()>& body) const { frame.Run(body); }
    // Runs body on the host thread of the axis.
    void InHost(BLDCMotorOpSeqDev& axis, const std::function<void()>& body) { CallInHost(axis, body); }
    // One acquisition cycle, in a process of the block.
    void Tick(int count = 1)
    {
        Run([&] {
            for (int i = 0; i < count; ++i)
            {
                responderOne.tick();
                responderTwo.tick();
                if (three)
                    responderThree.tick();
                if (ramp)
                    ramp->tick();
                frame.Cycle();
            }
        });
    }
    // Hands the action to the requester, which executes it in the block.
    void Execute(BLDCMotorAction* action) { OSUtil::Send(action, requester->pid); }
    // Waits until count actions have come back, ticking the given cycles between looks (bounded).
    bool TickUntilReturned(size_t count, int cyclesPerLook = 1)
    {
        return WaitUntil([&] {
            Tick(cyclesPerLook);
            return requester->Returned().size() >= count;
        });
    }
    // Executes the action and answers what came back of it; ticks meanwhile unless told not to.
    ReturnedJob Finish(BLDCMotorAction* action, bool ticking = true)
    {
        return ticking ? requester->Finish(action, [&] { Tick(); }) : requester->Finish(action);
    }
    uint32_t Reg(uint32_t base, uint32_t offset) { return fpga.Get(base, static_cast<int32_t>(offset)); }
    void SetReg(uint32_t base, uint32_t offset, uint32_t value) { fpga.Set(base, static_cast<int32_t>(offset), value); }

    TestFpga fpga;
    BLDCRegisterResponder responderOne{fpga.fpga, MOTOR_BASE_1, CONTROLLER_BASE_1, TICK_MS};
    BLDCRegisterResponder responderTwo{fpga.fpga, MOTOR_BASE_2, CONTROLLER_BASE_2, TICK_MS};
    BLDCRegisterResponder responderThree{fpga.fpga, MOTOR_BASE_3, CONTROLLER_BASE_3, TICK_MS};
    EventTargetRecorder events;
    const int32_t block;
    const bool ownBlock;
    // What the diagnosis handles of the block's devices record.
    DiagTestReceiver diag{block};
    DeviceHostFrame frame;
    // The tag processes of the cell's block, where the axes' tags are registered and reached.
    std::unique_ptr<TagCore>& tags = frame.tags;
    std::unique_ptr<CoreConfiguration>& core = frame.core;
    InitSignal*& init = frame.init;
    std::unique_ptr<EventControllerInstance>& controller = frame.controller;
    std::unique_ptr<OpSeqDeviceProcess>& host = frame.host;
    std::unique_ptr<BLDCMotorOpSeqDev> one;
    std::unique_ptr<BLDCMotorOpSeqDev> two;
    std::unique_ptr<BLDCMotorOpSeqDev> three;
    std::unique_ptr<BLDCCombinedRampMoveOpSeqDev> crm;
    std::unique_ptr<BLDCRampResponder> ramp;
    std::unique_ptr<BLDCRequester> requester;
    int32_t& waitPid = frame.waitPid;
    int& cycles = frame.cycles;
};
