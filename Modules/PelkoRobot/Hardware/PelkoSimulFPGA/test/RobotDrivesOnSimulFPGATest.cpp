#include "PelkoSimulFPGA.h"

#include "ActionRequester.h"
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
#include "ThetaMotor.h"
#include "WaitUntil.h"
#include "YAxisMotor.h"
#include "ZAxisMotor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// The robot's three motors and the combined-ramp device in a device process of a block of their own,
// on the robot's simulated motion hardware. The test steps the time: one control cycle of 20 ms is five
// ticks of the simulated FPGA and then the acquisition tick that supervises the drives.
namespace
{
using S = PelkoSimulFPGA;
using A = BLDCMotorAction;
using CRM = BLDCCombinedRampMoveAction;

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
        Cycles(1);
    }
    ~RobotDrivesOnSimulFPGATest() override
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

    std::vector<PelkoBLDCMotor*> Motors() const { return {z.get(), y.get(), theta.get()}; }
    void Run(const std::function<void()>& body) const { frame->Run(body); }
    // count control cycles, each taken by the host before the next; every axis stays inside its travel.
    void Cycles(int count)
    {
        for (int cycle = 0; cycle < count; ++cycle)
        {
            Run([&] {
                for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
                    simulation.tick();
                frame->Cycle();
            });
            CallInHost(*theta, [] {});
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
    int32_t Finish(OpSeqActionGeneric* action) { return requester->Finish(action, [&] { Cycles(1); }).reply; }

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
        const size_t before = requester->Returned().size();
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
            return requester->Returned().size() > before;
        })) << "the combined move did not come back";
        // One reply for both: each axis at its end by then, and still there; a move done when the ramp
        // has ended, one with an end beyond the travel reported as a miss with that axis at its limit.
        ASSERT_EQ(before + 1, requester->Returned().size());
        EXPECT_EQ(each.reply, requester->Returned().back().reply);
        EXPECT_GT(yArrived, 0);
        EXPECT_GT(thetaArrived, 0);
        if (each.reply == A::RA_DONE)
            EXPECT_EQ(0u, fpga.GetRegister32(S::CBR_CONTROL) & S::CBR_RUNNING);
        EXPECT_EQ(yGoal, Actual(S::Y_MOTOR_BLOCK));
        EXPECT_EQ(thetaGoal, Actual(S::THETA_MOTOR_BLOCK));
    }
}
}  // namespace
