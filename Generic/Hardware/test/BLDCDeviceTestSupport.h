#pragma once

#include "AcquisitionController.h"
#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "CoreConfiguration.h"
#include "EETagHandler.h"
#include "EventController.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceSerial.h"
#include "OpSeqDeviceWait.h"
#include "RunnableObject.h"
#include "BLDCTestSupport.h"
#include "TestFpga.h"
#include "TraceSignalProbe.h"
#include "WaitUntil.h"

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

// Records the events and triggers sent through the event controller as "<type><n>,<param>" and "T<n>".
// Installed for its lifetime; the sending threads record, the test's thread reads.
class BLDCEventRecorder final : public EventController::Sender
{
public:
    BLDCEventRecorder() : previous(EventController::installSender(this)) {}
    ~BLDCEventRecorder() { EventController::installSender(previous); }

    void trigger(int32_t number) override { add("T" + std::to_string(number)); }
    void event(int32_t type, int32_t number, int32_t parameter) override
    {
        add(std::string(1, static_cast<char>(type)) + std::to_string(number) + "," + std::to_string(parameter));
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return seen;
    }

private:
    void add(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mutex);
        seen.push_back(text);
    }
    EventController::Sender* previous;
    std::mutex mutex;
    std::vector<std::string> seen;
};

// Two brushless-DC axes in a block (of its own, or the one given) with a running core, so that the
// block's wait device ticks: motor 1 "AxisOne" (motor number 1, tag "Motor01") and motor 2 "AxisTwo"
// (number 2, "Motor02") over the simulated FPGA's register memory, a device process "BLDCHost" that
// hosts both and collects their acquisition channel, their tags activated in the program's tag handler,
// INIT phases 1 and 2 run. With combinedRamp, the host also runs the combined-ramp device over the
// robot's ramp registers, collected on the same channel after the axes. Tick plays the acquisition
// cycle: first the register responders of the two motors and the ramp generator's, then the acquisition
// tick. Made and used on the test's thread.
class BLDCCell
{
public:
    static constexpr uint32_t MOTOR_BASE_1 = BLDCAxisRegisters::MOTOR_BASE;
    static constexpr uint32_t MOTOR_BASE_2 = BLDCAxisRegisters::MOTOR_BASE + BLDCAxisRegisters::AXIS_STRIDE;
    static constexpr uint32_t CONTROLLER_BASE_1 = BLDCAxisRegisters::CONTROLLER_BASE;
    static constexpr uint32_t CONTROLLER_BASE_2 = BLDCAxisRegisters::CONTROLLER_BASE + BLDCAxisRegisters::AXIS_STRIDE;
    static constexpr double TICK_MS = 5.0;

    // distanceUnit: the first axis counts its moves and distance in it (0: no counting).
    explicit BLDCCell(int32_t inBlock = 0, int32_t distanceUnit = 0, bool combinedRamp = false)
        : block(inBlock != 0 ? inBlock : OSUtil::CreateBlock("BLDCCell", 0, "", true)), ownBlock(inBlock == 0)
    {
        Run([&] {
            core = std::make_unique<CoreConfiguration>("BLDCCellCore");
            core->SetInterruptsOpen(true);
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            host = std::make_unique<OpSeqDeviceProcess>("BLDCHost", true, 25);
            AppProcess::SetInitSignal(nullptr);
            one = std::make_unique<BLDCMotorOpSeqDev>(1, 1, "AxisOne", MOTOR_BASE_1, CONTROLLER_BASE_1, 0, TICK_MS);
            two = std::make_unique<BLDCMotorOpSeqDev>(2, 2, "AxisTwo", MOTOR_BASE_2, CONTROLLER_BASE_2, 0, TICK_MS);
            if (distanceUnit != 0)
                one->setupTotalDistanceDiagCounter(distanceUnit);
            for (BLDCMotorOpSeqDev* axis : {one.get(), two.get()})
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
                ramp = std::make_unique<BLDCRampResponder>(
                    fpga.fpga, std::vector<BLDCRegisterResponder*>{&responderOne, &responderTwo}, TICK_MS);
            }
            host->Start();
            AcquisitionController* controller = AcquisitionController::instance();
            controller->defineChannel(1, 1, 0, host->GetPid(), 0, 16, 8, false, 0);
            controller->attachToChannel(1, one.get());
            controller->attachToChannel(1, two.get());
            if (crm)
                controller->attachToChannel(1, crm.get());
            controller->Start();
            runInitPhase(1, init);
            runInitPhase(2, init);
        });
        // The tag handler tells the host of each activation; both tags are ready before it does.
        std::string text;
        BLDCDeviceCallSig::call(
            *one,
            [&](std::string&) {
                one->registerTag(1, host->GetPid());
                two->registerTag(1, host->GetPid());
                return 0;
            },
            text);
        EXPECT_TRUE(WaitUntil([&] {
            bool valid = false;
            InHost(*one, [&] { valid = one->getTag().isTagDataValid() && two->getTag().isTagDataValid(); });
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
            AcquisitionController::destroyInstance();
            OpSeqDeviceSerial::destroyInstance();
            OpSeqDeviceWait::destroyInstance();
            TraceSignalProbe::destroyInstance();
            core.reset();
        });
        if (init != nullptr)
            init->free();
        if (ownBlock)
            OSUtil::KillBlock(block);
    }
    BLDCCell(const BLDCCell&) = delete;
    BLDCCell& operator=(const BLDCCell&) = delete;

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
                if (ramp)
                    ramp->tick();
                AcquisitionController::instance()->tick();
            }
        });
    }
    // Hands the action to the requester, which executes it in the block.
    void Execute(BLDCMotorAction* action) { OSUtil::Send(action, requester->pid); }
    // Waits until count actions have come back, ticking meanwhile (bounded).
    bool TickUntilReturned(size_t count)
    {
        return WaitUntil([&] {
            Tick();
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
    EETagHandler tagHandler;
    const int32_t block;
    const bool ownBlock;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<OpSeqDeviceProcess> host;
    std::unique_ptr<BLDCMotorOpSeqDev> one;
    std::unique_ptr<BLDCMotorOpSeqDev> two;
    std::unique_ptr<BLDCCombinedRampMoveOpSeqDev> crm;
    std::unique_ptr<BLDCRampResponder> ramp;
    std::unique_ptr<BLDCRequester> requester;
};
