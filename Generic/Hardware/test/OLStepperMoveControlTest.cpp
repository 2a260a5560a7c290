/*
 * Checks the real move controls through a drive on simulated registers: what they program at the
 * start, how they classify a stop, and when they accept a new target. Each test creates a drive
 * around one control, starts a move, then acts as the hardware by moving the step counter or
 * clearing control bits, and asks for the status. Encoder moves take targets in counts and
 * supervise in steps, so the expected numbers depend on the steps per count given to the drive. A
 * start prepares the control anew, and an end status is reported once before the drive turns idle.
 */
#include "OLStepperEncRefMoveControl.h"
#include "OLStepperRetargetEncMoveControl.h"
#include "OLStepperRetargetStepMoveControl.h"
#include "StepperTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using R = StepperRegisters;
using D = OLStepperMotorDrive;
using E = OLStepperEncDrive;

class OLStepperMoveControlTest : public ::testing::Test
{
protected:
    // A drive with ratio stepsPerCount whose default control is the test's control.
    void MakeDrive(OLStepperMoveControl* control, Rational stepsPerCount = Rational(4))
    {
        StepperAxisSetup setup;
        setup.stepsPerCount = stepsPerCount;
        // In counts per second: with 4 steps per count this allows 1000 steps per second.
        setup.maxSpeed = 250;
        drive = MakeStepperDrive(setup, control);
    }
    void Start(int32_t target, bool extStop = false, int32_t direction = D::DIR_AUTO)
    {
        // Speed 100, current 5 and acceleration 10 are the same for all starts, so tests differ
        // only in target, external stop and direction.
        drive->startMove(target, 100, 5, 10, false, extStop, nullptr, -1, D::DEFAULT_ACCEL_SPEED_DIV, direction);
    }
    // For tests that need only the status; the positions are dropped.
    int32_t Evaluate()
    {
        int32_t enc = 0, steps = 0, status = 0;
        return drive->evaluateMove(enc, steps, status);
    }
    uint32_t Reg(int32_t offset) { return fpga.Get(R::BASE, offset); }
    void SetReg(int32_t offset, uint32_t value) { fpga.Set(R::BASE, offset, value); }
    // The FPGA ends the move: run bit clear, and the given control bits cleared as well.
    void FpgaStops(uint32_t alsoCleared = 0) { drive->modifyControl(D::CTRL_RUN | alsoCleared, 0); }

    TestFpga fpga;
    // Declared after the registers and so destroyed before them.
    std::unique_ptr<OLStepperEncDrive> drive;
};

TEST_F(OLStepperMoveControlTest, EncoderMoveReloadsTheStepCounterFromTheEncoder)
{
    MakeDrive(new OLStepperEncMoveControl(true, 0, 250));
    drive->writeEncoder(40);
    // A count unrelated to the encoder, which the start has to replace: 40 counts times 4 give 160
    // steps.
    drive->writeSteps(12345);
    Start(100, false, D::DIR_FORWARD);
    EXPECT_EQ(drive->readSteps(), 160);
    EXPECT_EQ(drive->getStartPos(), 160);
    EXPECT_EQ(drive->getTargetPos(), 400);
    // The register takes the target in counts, while getTargetPos answers 100 times 4 = 400 steps.
    EXPECT_EQ(Reg(R::TARGET), 100u);
    EXPECT_EQ(Reg(R::STATUS), 0x2000u);
    EXPECT_EQ(Reg(R::CURRENT), 5u);
    const uint32_t control = Reg(R::CONTROL);
    EXPECT_EQ(control & (D::CTRL_RUN | D::CTRL_ENABLE | D::CTRL_TARGET_MOVE | D::CTRL_FORWARD),
              D::CTRL_RUN | D::CTRL_ENABLE | D::CTRL_TARGET_MOVE | D::CTRL_FORWARD);
    // block detection on but no block limit: bit 1 stays clear, a stop counts as arrival
    EXPECT_EQ(control & (D::CTRL_BLOCK_DETECT | D::CTRL_AUTO_DIR), 0u);
    // 100 counts/s -> 400 steps/s, limited to the drive's maximum of 250 counts/s = 1000 steps/s
    EXPECT_LE(Reg(R::MAX_SPEED), 400u);
    EXPECT_EQ(Evaluate(), E::ST_MOVING);
    FpgaStops();
    EXPECT_EQ(Evaluate(), E::ST_ARRIVED_TRGT_CNT);
    EXPECT_EQ(Evaluate(), E::ST_IDLE);
}

TEST_F(OLStepperMoveControlTest, OverrunBeyondTheAllowedStepsStopsTheDrive)
{
    // The last argument is the allowed overrun in counts: 250 counts are 1000 steps, so with the
    // target at 400 a counter of 1400 still passes and 1401 does not.
    MakeDrive(new OLStepperEncMoveControl(false, 0, 250));
    drive->writeEncoder(40);
    Start(100, false, D::DIR_FORWARD);
    drive->writeSteps(1400);
    EXPECT_EQ(Evaluate(), E::ST_MOVING);
    drive->writeSteps(1401);
    EXPECT_EQ(Evaluate(), E::ST_ERROR_STEP_EXCEED_TRGT);
    // The error also clears enable, so the motor is not merely stopped but switched off.
    EXPECT_EQ(Reg(R::CONTROL) & (D::CTRL_RUN | D::CTRL_ENABLE), 0u);
}

// Here 10 counts allow 40 steps below the target 0: -40 passes, -41 is an overrun. A check for the
// forward direction alone would miss both.
TEST_F(OLStepperMoveControlTest, ReverseOverrunIsCheckedTheOtherWay)
{
    MakeDrive(new OLStepperEncMoveControl(false, 0, 10));
    drive->writeEncoder(100);
    Start(0, false, D::DIR_REVERSE);
    drive->writeSteps(-40);
    EXPECT_EQ(Evaluate(), E::ST_MOVING);
    drive->writeSteps(-41);
    EXPECT_EQ(Evaluate(), E::ST_ERROR_STEP_EXCEED_TRGT);
}

// One row: the options a move is started with, the bits cleared when it stops, and the status that
// must follow.
struct StopCase
{
    const char* what;
    bool blockDetection;
    int32_t blockLimit;
    bool extStop;
    // Cleared together with the run bit; this is how a stop tells its cause.
    uint32_t clearedByFpga;
    int32_t expected;
};

class EncoderStopTest : public OLStepperMoveControlTest, public ::testing::WithParamInterface<StopCase>
{
};

// A stop is read from the control bits that are left. A cleared external-stop bit counts only if
// the option was asked for, and a clear block bit means blocked only if a block limit is given. So
// a limit of 300 without detection, where the bit is never set, also ends as blocked.
TEST_P(EncoderStopTest, ClassifiesTheStop)
{
    const StopCase& c = GetParam();
    MakeDrive(new OLStepperEncMoveControl(c.blockDetection, c.blockLimit, 1000));
    Start(500, c.extStop);
    // The bit needs both detection and a limit other than zero.
    EXPECT_EQ((Reg(R::CONTROL) & D::CTRL_BLOCK_DETECT) != 0, c.blockDetection && c.blockLimit != 0) << c.what;
    EXPECT_EQ((Reg(R::CONTROL) & D::CTRL_EXT_STOP) != 0, c.extStop) << c.what;
    FpgaStops(c.clearedByFpga);
    EXPECT_EQ(Evaluate(), c.expected) << c.what;
}

// Names are built from the index because the descriptions contain spaces, which googletest does
// not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Stops, EncoderStopTest,
    ::testing::Values(
        StopCase{"plain arrival", false, 0, false, 0, E::ST_ARRIVED_TRGT_CNT},
        StopCase{"external stop", false, 0, true, D::CTRL_EXT_STOP, E::ST_ARRIVED_EXT_STOP},
        StopCase{"bit 3 cleared without the option", false, 0, false, D::CTRL_EXT_STOP, E::ST_ARRIVED_TRGT_CNT},
        StopCase{"target reached with the option", false, 0, true, 0, E::ST_ARRIVED_TRGT_CNT},
        StopCase{"block limit hit", true, 300, false, D::CTRL_BLOCK_DETECT, E::ST_BLOCKED_FPGA_BLOCK_LIMIT},
        StopCase{"block limit not hit", true, 300, false, 0, E::ST_ARRIVED_TRGT_CNT},
        StopCase{"block limit without detection", false, 300, false, 0, E::ST_BLOCKED_FPGA_BLOCK_LIMIT},
        StopCase{"detection without block limit", true, 0, false, 0, E::ST_ARRIVED_TRGT_CNT}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return "Case" + std::to_string(info.index); });

// Both moves stop in the same way; the index bit 0x8000 alone turns the error into an arrival.
TEST_F(OLStepperMoveControlTest, ReferenceVariantNeedsTheIndexSeen)
{
    MakeDrive(new OLStepperEncRefMoveControl(1000));
    Start(500);
    FpgaStops();
    EXPECT_EQ(Evaluate(), E::ST_ERROR_FIRST_EXTENSION);
    Start(600);
    // Set after the start, so the index counts as seen during this move.
    SetReg(R::STATUS, 0x8000);
    FpgaStops();
    EXPECT_EQ(Evaluate(), E::ST_ARRIVED_TRGT_CNT);
}

TEST_F(OLStepperMoveControlTest, StepMoveWorksInRegisterUnits)
{
    MakeDrive(new OLStepperStepMoveControl(), Rational(1));
    drive->writeEncoder(30);
    Start(30);  // a target equal to the encoder is prepared like any other
    EXPECT_EQ(drive->getStartPos(), 30);
    EXPECT_EQ(drive->getTargetPos(), 30);
    // Target and start are both 30, and without a way to go forward the bit stays clear; the next
    // start to 100 sets it.
    EXPECT_EQ(Reg(R::CONTROL) & D::CTRL_FORWARD, 0u);
    Start(100, true);
    EXPECT_EQ(Reg(R::TARGET), 100u);
    EXPECT_NE(Reg(R::CONTROL) & D::CTRL_FORWARD, 0u);
    EXPECT_NE(Reg(R::CONTROL) & D::CTRL_EXT_STOP, 0u);
    drive->writeSteps(77);
    int32_t enc = 0, steps = 0, status = 0;
    EXPECT_EQ(drive->evaluateMove(enc, steps, status), E::ST_MOVING);
    // Encoder and steps both come from the step counter, although the encoder was written as 30.
    EXPECT_EQ(enc, 77);
    EXPECT_EQ(steps, 77);
    FpgaStops(D::CTRL_EXT_STOP);
    EXPECT_EQ(Evaluate(), E::ST_ARRIVED_EXT_STOP);
}

// From position 50, the target 80 lies ahead and is taken over. The target 40 lies behind: the
// update is marked as fired and remembers 40, but the drive keeps 80.
TEST_F(OLStepperMoveControlTest, StepRetargetAppliesOnlyAheadWhileRunning)
{
    auto* control = new OLStepperRetargetStepMoveControl();
    MakeDrive(control, Rational(1));
    drive->writeEncoder(50);
    Start(200);
    OLStepperTargetUpdate& update = control->getTargetUpdate();
    update.updateTarget(80);
    EXPECT_TRUE(update.isApplied());
    EXPECT_EQ(Reg(R::TARGET), 80u);
    EXPECT_EQ(drive->getTargetPos(), 80);
    update.updateTarget(40);
    EXPECT_TRUE(update.isFired());
    EXPECT_FALSE(update.isApplied());
    EXPECT_EQ(update.getTarget(), 40);
    EXPECT_EQ(drive->getTargetPos(), 80);
    FpgaStops();
    // This target lies ahead as well, so only the cleared run bit can be the reason for refusing
    // it.
    update.updateTarget(300);
    EXPECT_FALSE(update.isApplied());
    Start(10);
    // A new start resets the update, so a request from the previous move cannot act on this one.
    EXPECT_FALSE(update.isFired());
    EXPECT_EQ(update.getTarget(), 0);
}

// At 3/2 steps per count the start is 75 steps. The target register takes the 81 counts unchanged,
// while the supervised target is 121.5 steps rounded down.
TEST_F(OLStepperMoveControlTest, EncoderRetargetConvertsToStepsAndIgnoresAutoMoves)
{
    auto* control = new OLStepperRetargetEncMoveControl(false, 0, 1000);
    MakeDrive(control, Rational(3, 2));
    drive->writeEncoder(50);
    Start(200, false, D::DIR_FORWARD);
    OLStepperTargetUpdate& update = control->getTargetUpdate();
    update.updateTarget(81);
    EXPECT_TRUE(update.isApplied());
    EXPECT_EQ(Reg(R::TARGET), 81u);
    EXPECT_EQ(drive->getTargetPos(), 121);  // floor(1.5 * 81)
    update.updateTarget(40);
    EXPECT_FALSE(update.isApplied());
    Start(200, false, D::DIR_AUTO);
    // The encoder still stands at 50, so 90 would be ahead; it is refused because the move was
    // started with automatic direction.
    update.updateTarget(90);
    EXPECT_FALSE(update.isApplied());
}
}
