#include "BLDCDeviceTestSupport.h"
#include "OSUtilSignal.h"
#include "TagAccess.h"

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

TEST_F(BLDCCalibrationTest, AnAbortOfTheDeviceEndsARunningCoilMeasurementOrCalibrationAborted)
{
    struct Case
    {
        int32_t job;
        int32_t position;
        // the mode that shows the job under way
        uint32_t mode;
    };
    // the sweep of coil 2 wobbles between phases a and b; the calibration first turns the motor
    for (const Case& c : {Case{A::MEASURE_COIL_POSITION, 2, D::WOBBLE_A_B},
                          Case{A::MEASURE_ENCODER_OFFSET, 0, D::ROT_VOLTAGE}})
    {
        cell.Execute(new A(1, c.job, c.position));
        ASSERT_TRUE(WaitUntil([&] {
            cell.Tick(BLDCCell::CYCLES_PER_WAIT_TICK);
            return (cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF) == c.mode;
        })) << c.job;
        cell.InHost(*cell.one, [&] {
            cell.one->abortStart();
            cell.one->abortDone();
        });
        const ReturnedJob aborted = Measure(-1, 0);
        EXPECT_EQ(A::RE_ABORTED, aborted.reply) << c.job;
        EXPECT_EQ(c.job, aborted.job);
        EXPECT_EQ(0u, cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF) << c.job;
    }
}

TEST_F(BLDCCalibrationTest, TwoAxesCalibratingAtOnceEachFindTheirOwnOffset)
{
    const size_t before = cell.requester->Returned().size();
    cell.Execute(new A(1, A::MEASURE_ENCODER_OFFSET));
    // ten seconds of the wait device's time: the first axis has taken its first measurements when the
    // second one starts
    cell.Tick(100 * BLDCCell::CYCLES_PER_WAIT_TICK);
    cell.Execute(new A(2, A::MEASURE_ENCODER_OFFSET));
    ASSERT_TRUE(cell.TickUntilReturned(before + 2, BLDCCell::CYCLES_PER_WAIT_TICK));
    const std::vector<ReturnedJob> returned = cell.requester->Returned();
    for (size_t i = before; i < returned.size(); ++i)
    {
        EXPECT_EQ(A::RA_DONE, returned[i].reply) << i;
        EXPECT_EQ(5181, returned[i].resultValue) << i;
    }
    for (const char* tag : {"Motor01", "Motor02"})
    {
        uint16_t alignment = 0;
        cell.Run([&] { EXPECT_EQ(0, TagAccess::GetFieldU16(cell.tags->Pid(), tag, "EA", alignment)) << tag; });
        EXPECT_EQ(5181, alignment) << tag;
    }
    EXPECT_TRUE(cell.events.Drain());
    const std::vector<std::string> seen = cell.events.Entries();
    for (const char* done : {"V99501,5181001", "V99501,5181002"})
        EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), done)) << done;
}

TEST_F(BLDCCalibrationTest, ADefaultSpeedBelowOneTurnsTheMotorForTheCalibrationInsteadOfDividingByZero)
{
    cell.InHost(*cell.one, [&] {
        MotorDefaultParams params = cell.one->getMotorDefaultParams();
        params.Speed = 0.5;
        cell.one->setMotorDefaultParams(params);
    });
    cell.Execute(new A(1, A::MEASURE_ENCODER_OFFSET));
    ASSERT_TRUE(WaitUntil([&] {
        cell.Tick();
        return (cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF) == D::ROT_VOLTAGE;
    }));
    // the least rotation speed turns for 1499994 ms: after ten seconds it still turns; the rest of the
    // wait device's ticks at once, then one by one until the phase steps follow (the wait may have
    // reached the wait device only after some of the ticks)
    const uint32_t first = 100;
    cell.Tick(static_cast<int>(first) * BLDCCell::CYCLES_PER_WAIT_TICK);
    EXPECT_EQ(D::ROT_VOLTAGE, cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF);
    cell.Run([&] {
        for (uint32_t tick = first; tick < 1499994 / OpSeqDeviceWait::PERIOD_MS; ++tick)
            OSUtil::Send(new TimeOverSignal(0, nullptr, OpSeqDeviceWait::PERIOD_MS, 0), cell.waitPid);
    });
    EXPECT_TRUE(WaitUntil([&] {
        cell.Tick(BLDCCell::CYCLES_PER_WAIT_TICK);
        return (cell.Reg(BASE, D::OFFSET_MODE) & 0x7FFF) != D::ROT_VOLTAGE;
    }));
    cell.InHost(*cell.one, [&] {
        cell.one->abortStart();
        cell.one->abortDone();
    });
    EXPECT_EQ(A::RE_ABORTED, Measure(-1, 0).reply);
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
