#include "PelkoSimulFPGA.h"

#include "AcquisitionController.h"
#include "BLDCCombinedRampMoveAction.h"
#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorAction.h"
#include "CoreConfiguration.h"
#include "DiagTestReceiver.h"
#include "EventControllerInstance.h"
#include "EventTargetRecorder.h"
#include "FPGASimulDriver.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "InterruptController.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceSerial.h"
#include "OpSeqDeviceWait.h"
#include "RunnableObject.h"
#include "TagCore.h"
#include "ThetaMotor.h"
#include "TimeOverSignal.h"
#include "TraceSignalProbe.h"
#include "UserConds.h"
#include "WaitUntil.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The robot's three motors and the combined-ramp device in a device process of a block of their own,
// on the robot's simulated motion hardware. The test steps the time: one control cycle of 20 ms is five
// ticks of the simulated FPGA and then the acquisition tick that supervises the drives.
namespace
{
using S = PelkoSimulFPGA;
using A = BLDCMotorAction;
using CRM = BLDCCombinedRampMoveAction;

// Executes the actions sent to it that are new and keeps the replies of those that come back. Its
// handler runs on its own thread; any thread reads the replies.
class ActionRequester : public RunnableObject
{
public:
    explicit ActionRequester(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "RobotDrivesRequester", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~ActionRequester() override { (void)OSUtil::KillProcess(pid); }

    void sigHandler(SigBase* signal) override
    {
        auto* action = signalCast<OpSeqActionGeneric>(signal);
        if (action != nullptr && action->getProgress() == OpSeqAction::PROGRESS_NEW)
        {
            action->execute();
            return;
        }
        if (action != nullptr)
        {
            std::lock_guard<std::mutex> guard(mutex);
            replies.push_back(action->getReply());
        }
        signal->free();
    }
    std::vector<int32_t> Replies()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return replies;
    }

    int32_t pid;

private:
    std::mutex mutex;
    std::vector<int32_t> replies;
};

class RobotDrivesOnSimulFPGATest : public ::testing::Test
{
protected:
    static constexpr double PERIOD_MS = 20.0;
    static constexpr int FPGA_TICKS_PER_CYCLE = 5;
    static constexpr int CYCLES_PER_WAIT_TICK = OpSeqDeviceWait::PERIOD_MS / static_cast<int>(PERIOD_MS);

    RobotDrivesOnSimulFPGATest() : block(OSUtil::CreateBlock("RobotDrives", 0, "", true))
    {
        fpga.DriverInit();
        interrupts.init();
        PelkoSimulFPGA::resetClassStateForTest();
        ThetaMotor::allowDefaultDriveObjectsAgain();
        tags = std::make_unique<TagCore>(block);
        Run([&] {
            core = std::make_unique<CoreConfiguration>("RobotDrivesCore");
            core->SetInterruptsOpen(true);
            init = new InitSignal(block, 0);
            events.Enter(*init);
            AppProcess::SetInitSignal(init);
            controller = std::make_unique<EventControllerInstance>(true);
            factory = std::make_unique<ObjectDefinitionFactory>(false);
            host = std::make_unique<OpSeqDeviceProcess>("RobotMotors", true, 25);
            AppProcess::SetInitSignal(nullptr);
            const int32_t owner = host->GetPid();
            z = std::make_unique<ZAxisMotor>(0, "ZAXIS", S::Z_MOTOR_BLOCK, S::Z_CONTROLLER_BLOCK, owner, PERIOD_MS);
            y = std::make_unique<YAxisMotor>(1, "YAXIS", S::Y_MOTOR_BLOCK, S::Y_CONTROLLER_BLOCK, owner, PERIOD_MS);
            theta = std::make_unique<ThetaMotor>(2, "THETA", S::THETA_MOTOR_BLOCK, S::THETA_CONTROLLER_BLOCK, owner,
                                                 PERIOD_MS);
            for (PelkoBLDCMotor* motor : Motors())
            {
                motor->registerTagWithHandler(0, 0);
                host->addDevice(motor);
            }
            crm = std::make_unique<BLDCCombinedRampMoveOpSeqDev>(
                BLDCCombinedRampMoveOpSeqDev::Registers{S::CBR_CONTROL, 0x40000604, S::CBR_SPEED, S::CBR_END,
                                                        S::CBR_POSITION},
                0.00005);
            host->addDevice(crm.get());
            factory->Start();
            host->Start();
            AcquisitionController* acquisition = AcquisitionController::instance();
            acquisition->ConfigureRawData(-1, host->GetPid(), Rational(5, 1000));
            acquisition->defineChannel(1, 1, 0, host->GetPid(), 0, 24, 8, true, 0);
            for (PelkoBLDCMotor* motor : Motors())
                acquisition->attachToChannel(1, motor);
            acquisition->attachToChannel(1, crm.get());
            acquisition->Start();
            runInitPhase(1, init);
            runInitPhase(2, init);
            OpSeqDeviceWait* waitDevice = OpSeqDeviceWait::instance();
            waitDevice->setTestTime(true);
            waitPid = waitDevice->GetPid();
        });
        InHost([&] {
            for (PelkoBLDCMotor* motor : Motors())
                motor->registerTag(1, tags->Pid());
        });
        EXPECT_TRUE(WaitUntil([&] {
            bool valid = true;
            InHost([&] {
                for (PelkoBLDCMotor* motor : Motors())
                    valid = valid && motor->getTag().isTagDataValid();
            });
            return valid;
        })) << "the tags did not become valid";
        requester = std::make_unique<ActionRequester>(block);
        // The first tick of the run writes the initial image.
        Cycles(1);
    }
    ~RobotDrivesOnSimulFPGATest() override
    {
        requester.reset();
        Run([&] {
            host.reset();
            crm.reset();
            theta.reset();
            y.reset();
            z.reset();
            factory.reset();
            AcquisitionController::destroyInstance();
            OpSeqDeviceSerial::destroyInstance();
            OpSeqDeviceWait::destroyInstance();
            TraceSignalProbe::destroyInstance();
            controller.reset();
            UserConds::destroy();
            core.reset();
        });
        if (init != nullptr)
            init->free();
        tags.reset();
        OSUtil::KillBlock(block);
    }

    std::vector<PelkoBLDCMotor*> Motors() const { return {z.get(), y.get(), theta.get()}; }
    void Run(const std::function<void()>& body) const
    {
        FunctionProcess process("RobotDrivesRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the body run in the block did not return";
    }
    void InHost(const std::function<void()>& body)
    {
        std::string text;
        (void)BLDCDeviceCallSig::call(
            *theta,
            [&](std::string&) {
                body();
                return 0;
            },
            text);
    }
    // count control cycles, each taken by the host before the next; every axis stays inside its travel.
    void Cycles(int count)
    {
        for (int cycle = 0; cycle < count; ++cycle)
        {
            Run([&] {
                for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
                    simulation.tick();
                AcquisitionController::instance()->tick();
                if (++cycles % CYCLES_PER_WAIT_TICK == 0)
                    OSUtil::Send(new TimeOverSignal(0, nullptr, OpSeqDeviceWait::PERIOD_MS, 0), waitPid);
            });
            InHost([] {});
            ExpectInsideTravel();
        }
    }
    void ExpectInsideTravel()
    {
        for (const auto& [motor, limits] : {std::pair{S::Z_MOTOR_BLOCK, S::zLimits()},
                                            std::pair{S::Y_MOTOR_BLOCK, S::yLimits()},
                                            std::pair{S::THETA_MOTOR_BLOCK, S::thetaLimits()}})
        {
            const int32_t actual = Actual(motor);
            EXPECT_TRUE(actual >= limits.lower && actual <= limits.upper) << std::hex << motor << std::dec << " at "
                                                                          << actual;
        }
    }
    int32_t Actual(uint32_t motorBlock) { return static_cast<int32_t>(fpga.GetRegister32(motorBlock + S::ACTUAL)); }
    // Executes the action and answers its reply, stepping the time until it is back.
    int32_t Finish(OpSeqActionGeneric* action)
    {
        const size_t before = requester->Replies().size();
        OSUtil::Send(action, requester->pid);
        EXPECT_TRUE(WaitUntil([&] {
            Cycles(1);
            return requester->Replies().size() > before;
        })) << "the action did not come back";
        const std::vector<int32_t> replies = requester->Replies();
        return replies.size() > before ? replies[before] : -1;
    }

    FPGASimulDriver fpga;
    InterruptController interrupts;
    PelkoSimulFPGA simulation;
    EventTargetRecorder events;
    const int32_t block;
    DiagTestReceiver diag{block};
    std::unique_ptr<TagCore> tags;
    std::unique_ptr<CoreConfiguration> core;
    InitSignal* init = nullptr;
    std::unique_ptr<EventControllerInstance> controller;
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<OpSeqDeviceProcess> host;
    std::unique_ptr<ZAxisMotor> z;
    std::unique_ptr<YAxisMotor> y;
    std::unique_ptr<ThetaMotor> theta;
    std::unique_ptr<BLDCCombinedRampMoveOpSeqDev> crm;
    std::unique_ptr<ActionRequester> requester;
    int32_t waitPid = 0;
    int cycles = 0;
};

// INIT references the axis to 0 in position control; without a position-offset word the simulated axis
// then travels towards 0 itself.
TEST_F(RobotDrivesOnSimulFPGATest, InitAndAMoveOfEachMotorEndDoneAtTheTarget)
{
    const struct
    {
        PelkoBLDCMotor* motor;
        uint32_t block;
        int32_t target;
    } cases[] = {{z.get(), S::Z_MOTOR_BLOCK, -20000}, {y.get(), S::Y_MOTOR_BLOCK, -300000},
                 {theta.get(), S::THETA_MOTOR_BLOCK, -200000}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.motor->getName());
        const int32_t before = Actual(each.block);
        EXPECT_EQ(A::RA_DONE, Finish(new A(each.motor->getMotorId(), A::INIT)));
        EXPECT_EQ(0, static_cast<int32_t>(fpga.GetRegister32(each.block + S::TARGET)));
        Cycles(2);
        EXPECT_TRUE(before == 0 ? Actual(each.block) == 0 : std::abs(Actual(each.block)) < std::abs(before))
            << before << " -> " << Actual(each.block);
        EXPECT_EQ(A::RA_DONE, Finish(new A(each.motor->getMotorId(), A::MOVE_ABSOLUTE, each.target, 100, -1)));
        EXPECT_EQ(each.target, Actual(each.block));
    }
}

TEST_F(RobotDrivesOnSimulFPGATest, ATargetBeyondATravelLimitLeavesTheAxisAtTheLimitAndTheDriveReportsTheMiss)
{
    const struct
    {
        PelkoBLDCMotor* motor;
        uint32_t block;
        int32_t target;
        int32_t limit;
    } cases[] = {{y.get(), S::Y_MOTOR_BLOCK, -600000, S::yLimits().lower},
                 {theta.get(), S::THETA_MOTOR_BLOCK, 200000, S::thetaLimits().upper},
                 {z.get(), S::Z_MOTOR_BLOCK, 20000, S::zLimits().upper},
                 {z.get(), S::Z_MOTOR_BLOCK, -300000, S::zLimits().lower}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << each.motor->getName() << " to " << each.target);
        EXPECT_EQ(A::RA_DONE, Finish(new A(each.motor->getMotorId(), A::INIT)));
        EXPECT_EQ(BLDCMotorDrive::RE_UNEXPECTED_BLOCKED,
                  Finish(new A(each.motor->getMotorId(), A::MOVE_ABSOLUTE, each.target, 100, -1)));
        EXPECT_EQ(each.limit, Actual(each.block));
    }
}

// The cycles check after each step that every axis stays inside its travel.
TEST_F(RobotDrivesOnSimulFPGATest, ACombinedYAndThetaMoveEndsTogetherInsideTheTravel)
{
    for (PelkoBLDCMotor* motor : std::vector<PelkoBLDCMotor*>{y.get(), theta.get()})
        ASSERT_EQ(A::RA_DONE, Finish(new A(motor->getMotorId(), A::INIT)));
    // Y near its upper end of travel.
    ASSERT_EQ(A::RA_DONE, Finish(new A(y->getMotorId(), A::MOVE_ABSOLUTE, -2000, 100, -1)));
    const struct
    {
        int32_t yEnd;
        int32_t thetaEnd;
        int32_t reply;
    } cases[] = {{-3000, -6000, A::RA_DONE},
                 {-1000, 1000, A::RA_DONE},
                 {-4000, -1000, A::RA_DONE},
                 {2000, -3000, BLDCMotorDrive::RE_UNEXPECTED_BLOCKED},
                 {-1000, 120000, BLDCMotorDrive::RE_UNEXPECTED_BLOCKED}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << each.yEnd << ", " << each.thetaEnd);
        auto* action = new CRM(CRM::CRM_MOVE_ABSOLUTE);
        CombinedRampMotorJob yJob;
        yJob.device = y.get();
        yJob.Pos_End_Cnts = each.yEnd;
        yJob.Speed_Max_CntsPerMs = 100;
        yJob.Acc_CntsPerMsMs = 10;
        CombinedRampMotorJob thetaJob = yJob;
        thetaJob.device = theta.get();
        thetaJob.Pos_End_Cnts = each.thetaEnd;
        action->addMotorJob(yJob);
        action->addMotorJob(thetaJob);
        const size_t before = requester->Replies().size();
        OSUtil::Send(action, requester->pid);
        int cycle = 0;
        int yArrived = -1;
        int thetaArrived = -1;
        const int32_t yGoal = std::clamp(each.yEnd, S::yLimits().lower, S::yLimits().upper);
        const int32_t thetaGoal = std::clamp(each.thetaEnd, S::thetaLimits().lower, S::thetaLimits().upper);
        EXPECT_TRUE(WaitUntil([&] {
            Cycles(1);
            ++cycle;
            if (yArrived < 0 && Actual(S::Y_MOTOR_BLOCK) == yGoal)
                yArrived = cycle;
            if (thetaArrived < 0 && Actual(S::THETA_MOTOR_BLOCK) == thetaGoal)
                thetaArrived = cycle;
            return requester->Replies().size() > before;
        })) << "the combined move did not come back";
        // One reply for both: each axis at its end by then, and still there; a move done when the ramp
        // has ended, one with an end beyond the travel reported as a miss with that axis at its limit.
        ASSERT_EQ(before + 1, requester->Replies().size());
        EXPECT_EQ(each.reply, requester->Replies().back());
        EXPECT_GT(yArrived, 0);
        EXPECT_GT(thetaArrived, 0);
        if (each.reply == A::RA_DONE)
            EXPECT_EQ(0u, fpga.GetRegister32(S::CBR_CONTROL) & S::CBR_RUNNING);
        EXPECT_EQ(yGoal, Actual(S::Y_MOTOR_BLOCK));
        EXPECT_EQ(thetaGoal, Actual(S::THETA_MOTOR_BLOCK));
    }
}
}  // namespace
