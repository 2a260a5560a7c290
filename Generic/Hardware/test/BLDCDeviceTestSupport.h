#pragma once

#include "AcquisitionController.h"
#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "CoreConfiguration.h"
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

// What came back of a brushless-DC action.
struct ReturnedJob
{
    int32_t umid;
    int32_t job;
    int32_t reply;
    int32_t encoderValue;
    int32_t resultValue;
    std::string positionsText;
    std::string replyText;
    std::string startText;
    uint32_t transientMonitorWord;
};

// A requester process: executes the actions sent to it that are new and records those that come back.
// Its handler runs on its own thread; any thread reads what it recorded.
class BLDCRequester : public RunnableObject
{
public:
    explicit BLDCRequester(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "BLDCRequester", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~BLDCRequester() override { (void)OSUtil::KillProcess(pid); }

    void sigHandler(SigBase* signal) override
    {
        auto* action = signalCast<BLDCMotorAction>(signal);
        if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
        {
            action->execute();
            return;
        }
        if (action != nullptr)
        {
            std::lock_guard<std::mutex> guard(mutex);
            returned.push_back({action->umid, action->job, action->getReply(), action->encoderValue,
                                action->resultValue, action->positionsText, action->replyText,
                                action->startRecord.text2, action->transientMonitorWord});
        }
        signal->free();
    }
    std::vector<ReturnedJob> Returned()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return returned;
    }

    int32_t pid;

private:
    std::mutex mutex;
    std::vector<ReturnedJob> returned;
};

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
        : block(inBlock != 0 ? inBlock : OSUtil::CreateBlock("BLDCCell", 0, "", true)), ownBlock(inBlock == 0)
    {
        tags = std::make_unique<TagCore>(block);
        Run([&] {
            core = std::make_unique<CoreConfiguration>("BLDCCellCore");
            core->SetInterruptsOpen(true);
            init = new InitSignal(block, 0);
            events.Enter(*init);
            AppProcess::SetInitSignal(init);
            controller = std::make_unique<EventControllerInstance>(true);
            host = std::make_unique<OpSeqDeviceProcess>("BLDCHost", true, 25);
            AppProcess::SetInitSignal(nullptr);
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
            host->Start();
            AcquisitionController* acquisition = AcquisitionController::instance();
            // The host plays the raw-data timer as well: the trigger channel's signals come to it.
            acquisition->ConfigureRawData(-1, host->GetPid(), Rational(5, 1000));
            acquisition->defineChannel(1, 1, 0, host->GetPid(), 0, 24, 8, true, 0);
            for (BLDCMotorOpSeqDev* axis : Axes())
                acquisition->attachToChannel(1, axis);
            if (crm)
                acquisition->attachToChannel(1, crm.get());
            acquisition->Start();
            runInitPhase(1, init);
            runInitPhase(2, init);
            OpSeqDeviceWait* waitDevice = OpSeqDeviceWait::instance();
            waitDevice->setTestTime(true);
            waitPid = waitDevice->GetPid();
        });
        // The tag handler tells the host of each activation; both tags are ready before it does.
        std::string text;
        BLDCDeviceCallSig::call(
            *one,
            [&](std::string&) {
                for (BLDCMotorOpSeqDev* axis : Axes())
                    axis->registerTag(1, tags->Pid());
                return 0;
            },
            text);
        EXPECT_TRUE(WaitUntil([&] {
            bool valid = true;
            InHost(*one, [&] {
                for (BLDCMotorOpSeqDev* axis : Axes())
                    valid = valid && axis->getTag().isTagDataValid();
            });
            return valid;
        })) << "the tags did not become valid";
        requester = std::make_unique<BLDCRequester>(block);
    }
    ~BLDCCell()
    {
        requester.reset();
        Run([&] {
            host.reset();
            crm.reset();
            one.reset();
            two.reset();
            three.reset();
            AcquisitionController::destroyInstance();
            OpSeqDeviceSerial::destroyInstance();
            OpSeqDeviceWait::destroyInstance();
            TraceSignalProbe::destroyInstance();
            // The controller ends before the block's condition sets go: its thread may still read them.
            controller.reset();
            UserConds::destroy();
            core.reset();
        });
        if (init != nullptr)
            init->free();
        tags.reset();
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
    void Run(const std::function<void()>& body) const
    {
        FunctionProcess process("BLDCTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
    }
    // Runs body on the host thread of the axis.
    void InHost(BLDCMotorOpSeqDev& axis, const std::function<void()>& body)
    {
        std::string text;
        BLDCDeviceCallSig::call(
            axis,
            [&](std::string&) {
                body();
                return 0;
            },
            text);
    }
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
                AcquisitionController::instance()->tick();
                if (++cycles % CYCLES_PER_WAIT_TICK == 0)
                    OSUtil::Send(new TimeOverSignal(0, nullptr, OpSeqDeviceWait::PERIOD_MS, 0), waitPid);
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
        const size_t before = requester->Returned().size();
        Execute(action);
        const bool back = ticking ? TickUntilReturned(before + 1)
                                  : WaitUntil([&] { return requester->Returned().size() > before; });
        EXPECT_TRUE(back) << "the action did not come back";
        const std::vector<ReturnedJob> returned = requester->Returned();
        return returned.size() > before ? returned[before] : ReturnedJob{};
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
    // The tag processes of the cell's block, where the axes' tags are registered and reached.
    std::unique_ptr<TagCore> tags;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<EventControllerInstance> controller;
    std::unique_ptr<OpSeqDeviceProcess> host;
    std::unique_ptr<BLDCMotorOpSeqDev> one;
    std::unique_ptr<BLDCMotorOpSeqDev> two;
    std::unique_ptr<BLDCMotorOpSeqDev> three;
    std::unique_ptr<BLDCCombinedRampMoveOpSeqDev> crm;
    std::unique_ptr<BLDCRampResponder> ramp;
    std::unique_ptr<BLDCRequester> requester;
    int32_t waitPid = 0;
    int cycles = 0;
};
