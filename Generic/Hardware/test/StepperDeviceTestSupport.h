#pragma once

#include "AcquisitionController.h"
#include "CoreConfiguration.h"
#include "FunctionProcess.h"
#include "HardwareTestSupport.h"
#include "InitSignal.h"
#include "OLStepperEncMoveControl.h"
#include "OLStepperMotorAction.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OLStepperStepMoveControl.h"
#include "OpSeqDeviceProcess.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RunnableObject.h"
#include "StepperTestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What came back of a stepper action.
struct ReturnedMove
{
    int32_t reply;
    int32_t status;
    uint32_t resultFlags;
    int32_t encoder;
    int32_t steps;
};

// A requester process: executes the actions sent to it that are new and records those that come back.
// Its handler runs on its own thread; any thread reads what it recorded.
class StepperRequester : public RunnableObject
{
public:
    explicit StepperRequester(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "StepperRequester", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~StepperRequester() override { (void)OSUtil::KillProcess(pid); }  // another process: never false

    void sigHandler(SigBase* signal) override
    {
        auto* action = signalCast<OLStepperMotorAction>(signal);
        if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
        {
            action->execute();
            return;
        }
        if (action != nullptr)
        {
            std::lock_guard<std::mutex> guard(mutex);
            returned.push_back(
                {action->getReply(), action->status, action->resultFlags, action->encoder, action->steps});
        }
        signal->free();
    }
    std::vector<ReturnedMove> Returned()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return returned;
    }

    int32_t pid;

private:
    std::mutex mutex;
    std::vector<ReturnedMove> returned;
};

// Two stepper axes in a block (of their own, or the one given) with a running core: motor 0 "StepAxisEnc" with encoder
// (encoder move control with block detection, block limit 50, allowed overrun 250 counts, ratio 1),
// motor 1 "StepAxisPlain" without encoder (step move control, ratio 3/2). A device process hosts both and collects
// their acquisition channel; INIT phases 1 and 2 have run. Tick plays the 4 ms cycle: the FPGA simulation of both
// drives, then the acquisition tick. Made and used on the test's thread.
class StepperCell
{
public:
    static constexpr uint32_t ENC_BASE = StepperRegisters::BASE;
    static constexpr uint32_t PLAIN_BASE = StepperRegisters::BASE + 0x100;
    static constexpr int32_t HOLD_CURRENT = STEPPER_HOLD_CURRENT;

    explicit StepperCell(int32_t inBlock = 0)
        : block(inBlock != 0 ? inBlock : OSUtil::CreateBlock("StepperCell", 0, "", true)), ownBlock(inBlock == 0)
    {
        Run([&] {
            core = std::make_unique<CoreConfiguration>("StepperCellCore");
            core->SetInterruptsOpen(true);
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            host = std::make_unique<OpSeqDeviceProcess>("StepperHost", true, 25);
            AppProcess::SetInitSignal(nullptr);
            encAxis = std::make_unique<OLStepperMotorOpSeqDev>(StepperDeviceConfig(
                0, "StepAxisEnc", ENC_BASE, true, Rational(1), new OLStepperEncMoveControl(true, 50, 250)));
            plainAxis = std::make_unique<OLStepperMotorOpSeqDev>(StepperDeviceConfig(
                1, "StepAxisPlain", PLAIN_BASE, false, Rational(3, 2), new OLStepperStepMoveControl()));
            host->addDevice(encAxis.get());
            host->addDevice(plainAxis.get());
            host->Start();
            OLStepperMotorOpSeqDev::registerHostProcess(host->GetPid());
            AcquisitionController* controller = AcquisitionController::instance();
            // The host plays the raw-data timer as well: the trigger channel's signals come to it.
            controller->ConfigureRawData(-1, host->GetPid(), Rational(5, 1000));
            controller->defineChannel(1, 1, 0, host->GetPid(), 0, 8, 8, true, 0);
            controller->attachToChannel(1, encAxis.get());
            controller->attachToChannel(1, plainAxis.get());
            controller->Start();
            runInitPhase(1, init);
            runInitPhase(2, init);
        });
        requester = std::make_unique<StepperRequester>(block);
    }
    ~StepperCell()
    {
        ticker.reset();
        requester.reset();
        Run([&] {
            host.reset();
            encAxis.reset();
            plainAxis.reset();
            AcquisitionController::destroyInstance();
            core.reset();
        });
        if (init != nullptr)
            init->free();
        if (ownBlock)
            OSUtil::KillBlock(block);
    }
    StepperCell(const StepperCell&) = delete;
    StepperCell& operator=(const StepperCell&) = delete;

    void Run(const std::function<void()>& body) const { RunInBlock(block, body); }
    // simulate false: the acquisition tick alone (an FPGA that does not step).
    void Tick(int count = 1, bool simulate = true)
    {
        Run([&] {
            for (int i = 0; i < count; ++i)
                TickHere(simulate);
        });
    }
    // One cycle in the calling process of the block.
    void TickHere(bool simulate = true)
    {
        if (simulate)
        {
            encAxis->getDrive().simulateTick();
            plainAxis->getDrive().simulateTick();
        }
        AcquisitionController::instance()->tick();
    }
    // A ticker process of the block that plays the cycle on the real clock, every 4 ms, until the cell goes.
    void StartTicker()
    {
        ticker = std::make_unique<FunctionProcess>(
            "StepperTicker",
            [this] {
                for (;;)
                {
                    TickHere();
                    OSUtil::Delay(4);
                }
            },
            block);
    }
    // Hands the action to the requester, which executes it in the block.
    void Execute(OLStepperMotorAction* action) { OSUtil::Send(action, requester->pid); }
    // Ticks until count actions have come back (bounded).
    bool TickUntilReturned(size_t count, bool simulate = true)
    {
        return WaitUntil([&] {
            Tick(1, simulate);
            return requester->Returned().size() >= count;
        });
    }
    ReturnedMove Last() { return requester->Returned().back(); }
    uint32_t Reg(uint32_t base, int32_t offset) { return fpga.Get(base, offset); }
    void SetReg(uint32_t base, int32_t offset, uint32_t value) { fpga.Set(base, offset, value); }

    TestFpga fpga;
    const int32_t block;
    const bool ownBlock;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<OpSeqDeviceProcess> host;
    std::unique_ptr<OLStepperMotorOpSeqDev> encAxis;
    std::unique_ptr<OLStepperMotorOpSeqDev> plainAxis;
    std::unique_ptr<StepperRequester> requester;
    std::unique_ptr<FunctionProcess> ticker;
};
