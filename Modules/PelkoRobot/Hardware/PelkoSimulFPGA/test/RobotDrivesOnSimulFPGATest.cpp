#include "PelkoSimulFPGA.h"

#include "BLDCCombinedRampMoveAction.h"
#include "BLDCMotorAction.h"
#include "OSUtilSignal.h"
#include "RobotDrivesHost.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// The robot's drives on the robot's simulated motion hardware, the time stepped by the test.
namespace
{
using S = PelkoSimulFPGA;
using A = BLDCMotorAction;
using CRM = BLDCCombinedRampMoveAction;

class RobotDrivesOnSimulFPGATest : public ::testing::Test, protected RobotDrivesHost
{
protected:
    RobotDrivesOnSimulFPGATest() : RobotDrivesHost("RobotDrives") {}

    // count control cycles, each taken by the host before the next; every axis stays inside its travel.
    void Cycles(int count)
    {
        for (int cycle = 0; cycle < count; ++cycle)
        {
            Cycle();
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
        {
            EXPECT_EQ(0u, fpga.GetRegister32(S::CBR_CONTROL) & S::CBR_RUNNING);
        }
        EXPECT_EQ(yGoal, Actual(S::Y_MOTOR_BLOCK));
        EXPECT_EQ(thetaGoal, Actual(S::THETA_MOTOR_BLOCK));
    }
}
}  // namespace
