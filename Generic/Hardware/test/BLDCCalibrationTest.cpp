#include "BLDCDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using A = BLDCMotorAction;
using D = BLDCMotorDrive;
constexpr uint32_t BASE = BLDCCell::MOTOR_BASE_1;

class BLDCCalibrationTest : public ::testing::Test
{
protected:
    // Executes the job (none for -1) and waits for the next action to come back, a wait period of cycles
    // between looks.
    ReturnedJob Measure(int32_t job, int32_t position)
    {
        const size_t before = cell.requester->Returned().size();
        if (job != -1)
            cell.Execute(new A(1, job, position));
        EXPECT_TRUE(cell.TickUntilReturned(before + 1, BLDCCell::CYCLES_PER_WAIT_TICK)) << "the job did not come back";
        const std::vector<ReturnedJob> returned = cell.requester->Returned();
        return returned.size() > before ? returned[before] : ReturnedJob{};
    }

    BLDCCell cell;
};

TEST_F(BLDCCalibrationTest, ACoilMeasurementReadsTheSimulatedEncoderUnlessTheAngleDidNotMove)
{
    const ReturnedJob measured = Measure(A::MEASURE_COIL_POSITION, 1);
    EXPECT_EQ(A::RA_DONE, measured.reply);
    EXPECT_EQ(13020, measured.resultValue);
    // coil 1: the last step puts the default voltage on phase b
    EXPECT_EQ(D::PWM, cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF);
    EXPECT_EQ(cell.one->getTag().getDefaultVoltage(), cell.Reg(BASE, D::OFFSET_PWM_UB));

    cell.SetReg(BASE, D::OFFSET_ANGLE_DIFFERENCE, 4661);
    const ReturnedJob still = Measure(A::MEASURE_COIL_POSITION, 0);
    EXPECT_EQ(A::RE_ENCODER_NO_MOVEMENT, still.reply);
    EXPECT_EQ("Encoder didn't move at all.", still.replyText);
    EXPECT_TRUE(cell.events.Drain());
    const std::vector<std::string> seen = cell.events.Entries();
    EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), "E99999,1"));
}

TEST_F(BLDCCalibrationTest, AnAbortOfTheDeviceEndsARunningCoilMeasurementAborted)
{
    cell.Execute(new A(1, A::MEASURE_COIL_POSITION, 2));
    // the sweep of coil 2 wobbles between phases a and b
    ASSERT_TRUE(WaitUntil([&] {
        cell.Tick(BLDCCell::CYCLES_PER_WAIT_TICK);
        return (cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF) == D::WOBBLE_A_B;
    }));
    cell.InHost(*cell.one, [&] {
        cell.one->abortStart();
        cell.one->abortDone();
    });
    const ReturnedJob aborted = Measure(-1, 0);
    EXPECT_EQ(A::RE_ABORTED, aborted.reply);
    EXPECT_EQ(A::MEASURE_COIL_POSITION, aborted.job);
    EXPECT_EQ(0u, cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF);
}

TEST_F(BLDCCalibrationTest, TheCoilCheckHoldsTheDriveAndEndsDoneWhenEveryCoilCarriesCurrent)
{
    const int other = 0;
    cell.InHost(*cell.one, [&] { cell.one->getDrive().allocate(&other); });
    EXPECT_EQ(A::RE_CONCURRENCY, Measure(A::CHECK_COILS, 0).reply);
    cell.InHost(*cell.one, [&] { cell.one->getDrive().release(&other); });
    EXPECT_EQ(A::RA_DONE, Measure(A::CHECK_COILS, 0).reply);
    EXPECT_EQ(0u, cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF);
    int32_t owned = -1;
    cell.InHost(*cell.one, [&] { owned = cell.one->getDrive().allocationCount(cell.one.get()); });
    EXPECT_EQ(0, owned);
}
}  // namespace
