/*
 * Drives a stepper axis against simulated registers and checks what its methods write there and
 * answer: ramp planning, test runs, simulated stepping, speed conversion, lookup by name and
 * encoder diagnosis. The move control is replaced by a scripted one, so the end of a supervised
 * move is decided by the test and not by register contents. A test presets registers, calls the
 * drive and reads the registers back; presets made before construction show what the constructor
 * changes, later ones what a single call changes. The name registry is shared by all drives, so
 * tests on it depend on the order in which drives are built and destroyed.
 */
#include "OLStepperMoveControl.h"
#include "StepperTestSupport.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "OSUtilProcessInfo.h"
#include "DiagTestReceiver.h"
#include "NamedStepperDrives.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using R = StepperRegisters;
using D = OLStepperMotorDrive;

// A control that reports a status set by the test.
class ScriptedControl : public OLStepperMoveControl
{
public:
    // Keeps the target and touches no register, so the run and enable bits seen after startMove
    // are set by the drive itself and not by its control.
    void prepare(OLStepperEncDrive* d, int32_t target, int32_t, int32_t, int32_t, bool, bool, int32_t, int32_t,
                 int32_t) override
    {
        drive = d;
        preparedTarget = target;
    }
    // Reports the same value as status and as result. The fixed 1 and 2 differ from the register
    // values 4 and 5 used in the supervision test, which shows whether positions came from here or
    // from the registers.
    int32_t evaluate(int32_t& enc, int32_t& steps, int32_t& status) override
    {
        enc = 1;
        steps = 2;
        status = reported;
        return reported;
    }
    int32_t preparedTarget = 0;
    // Starts as moving, so a move goes on until the test sets an end status.
    int32_t reported = OLStepperEncDrive::ST_MOVING;
};

class OLStepperMotorDriveTest : public ::testing::Test
{
protected:
    // Hands the scripted control over without keeping a pointer to it; a test that has to change
    // the reported status builds its drive with MakeStepperDrive instead.
    std::unique_ptr<OLStepperEncDrive> Make(StepperAxisSetup setup = {})
    {
        return MakeStepperDrive(setup, new ScriptedControl);
    }
    uint32_t Reg(int32_t offset) { return fpga.Get(R::BASE, offset); }
    void SetReg(int32_t offset, uint32_t value) { fpga.Set(R::BASE, offset, value); }

    // Belongs to the fixture, so the registers outlive the drives that tests hold as local
    // variables.
    TestFpga fpga;
};

// The bits are set before the drive exists: construction must take away run, enable and automatic
// direction, keep forward and add bit 13.
TEST_F(OLStepperMotorDriveTest, ConstructionInitialisesTheControlRegister)
{
    SetReg(R::CONTROL, D::CTRL_AUTO_DIR | D::CTRL_RUN | D::CTRL_ENABLE | D::CTRL_FORWARD);
    auto drive = Make();
    EXPECT_EQ(Reg(R::CONTROL), D::CTRL_FORWARD | D::CTRL_BIT13);
}

// One row of the ramp table: the arguments of setupRamp and two axis settings' effects on one
// side, the planned direction and four register values on the other.
struct RampCase
{
    // Tells a reader what the row is about; the test's name is made from the row's index, since
    // googletest allows no spaces or punctuation in it.
    const char* what;
    int32_t from, to, direction, maxSpeed, accel, minSpeed, accelSpeedDiv, slowApproach;
    int32_t planned, startReg, maxReg, accelReg, decelReg;
};

// Gives each row of the table a fresh fixture, so no register value carries over from the row
// before.
class SetupRampTest : public OLStepperMotorDriveTest, public ::testing::WithParamInterface<RampCase>
{
};

// The speed climbs by the acceleration from the start speed to the top, and the ramp is the sum of
// these speeds times two to the power of the divider. From 10 to 40 by 10 that is 10+20+30+40 =
// 100 with divider 0 and 200 with divider 1. A move of 100 steps gets a top speed of only 30, with
// a ramp of 60.
TEST_P(SetupRampTest, LoadsTheRampRegisters)
{
    const RampCase& c = GetParam();
    StepperAxisSetup setup;
    setup.slowApproachSteps = c.slowApproach;
    // Takes effect only in the row that passes DEFAULT_ACCEL_SPEED_DIV: speeds 10 to 80 sum to
    // 360, times 8 gives 2880, so deceleration starts at 7120. The other rows pass their own
    // divider.
    setup.accelSpeedDiv = 3;
    auto drive = Make(setup);
    EXPECT_EQ(drive->setupRamp(drive->position(c.from), drive->position(c.to), c.direction, c.maxSpeed, c.accel,
                               c.minSpeed, c.accelSpeedDiv),
              c.planned);
    EXPECT_EQ(static_cast<int32_t>(Reg(R::START_SPEED)), c.startReg);
    EXPECT_EQ(static_cast<int32_t>(Reg(R::MAX_SPEED)), c.maxReg);
    EXPECT_EQ(static_cast<int32_t>(Reg(R::ACCEL)), c.accelReg);
    // The deceleration point is a position, not a distance: a ramp of 100 puts it at 900 on the
    // way from 0 to 1000, but at 100 on the way back. A slow approach of 25 moves the 900 to 875.
    EXPECT_EQ(static_cast<int32_t>(Reg(R::DECEL)), c.decelReg);
}

// Ramp length R = top speed ramp share; the deceleration point lies R + slow approach before the target.
INSTANTIATE_TEST_SUITE_P(
    Ramps, SetupRampTest,
    ::testing::Values(RampCase{"1000 steps: top 40, 4 steps, ramp 100", 0, 1000, 1, 40, 10, 10, 0, 0, 1, 10, 40, 10, 900},
                      RampCase{"100 steps: top 30, 3 steps, ramp 60", 0, 100, 1, 40, 10, 10, 0, 0, 1, 10, 30, 10, 40},
                      RampCase{"divider 1: top 40, 4 steps, ramp 200", 0, 1000, 1, 40, 10, 10, 1, 0, 1, 10, 40, 10, 800},
                      RampCase{"slow approach adds to the ramp", 0, 1000, 1, 40, 10, 10, 0, 25, 1, 10, 40, 10, 875},
                      RampCase{"reverse move", 1000, 0, -1, 40, 10, 10, 0, 0, -1, 10, 40, 10, 100},
                      RampCase{"AUTO plans AUTO", 0, 1000, 2, 40, 10, 10, 0, 0, 2, 10, 40, 10, 900},
                      RampCase{"19 steps: AUTO, no acceleration", 0, 19, 1, 40, 10, 10, 0, 0, 2, 10, 10, 0, 19},
                      RampCase{"20 steps keep the acceleration", 0, 20, 1, 40, 10, 10, 0, 0, 1, 10, 10, 10, 10},
                      RampCase{"acceleration 0: start speed as maximum", 0, 1000, 1, 40, 0, 10, 0, 0, 1, 10, 10, 0, 1000},
                      RampCase{"negative acceleration", 0, 1000, 1, 40, -5, 10, 0, 0, 1, 10, 10, -4, 1000},
                      RampCase{"within the slow approach: start speed, decel at start", 0, 40, 1, 40, 10, 10, 0, 50, 1,
                               10, 10, 0, 0},
                      RampCase{"defaults: min speed and divider of the drive", 0, 10000, 1, 80, 10, -1, D::DEFAULT_ACCEL_SPEED_DIV,
                               0, 1, 10, 80, 10, 10000 - 2880},
                      RampCase{"min speed above max speed is lowered", 0, 1000, 1, 40, 0, 60, 0, 0, 1, 40, 40, 0, 1000}),
    [](const ::testing::TestParamInfo<RampCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(OLStepperMotorDriveTest, RampOnARotaryAxisGoesTheShortWayAndWraps)
{
    StepperAxisSetup setup;
    setup.range = CyclicInt(0, 999);
    // Makes one turn 1000 steps long, with 999 followed by 0.
    auto drive = Make(setup);
    // 900 -> 100 is 200 steps forward across the wrap.
    EXPECT_EQ(drive->setupRamp(drive->position(900), drive->position(100), 2, 40, 10, 10, 0), 2);
    EXPECT_EQ(Reg(R::MAX_SPEED), 40u);
    // The 200 steps leave room for the full ramp of 10+20+30+40 = 100, which reaches back from the
    // target 100 to position 0.
    EXPECT_EQ(Reg(R::DECEL), 0u);
}

// A positive direction starts forward, a negative one in reverse, and zero stops.
TEST_F(OLStepperMotorDriveTest, TestRunsSetDirectionAndStopClearsOnlyRunAndEnable)
{
    auto drive = Make();
    // Bits left over from a supervised move: a test run must drop block detection, external stop
    // and target move, but keep bit 13.
    SetReg(R::CONTROL, D::CTRL_BLOCK_DETECT | D::CTRL_EXT_STOP | D::CTRL_TARGET_MOVE | D::CTRL_BIT13);
    drive->testMove(1, 200, 7, 3);
    EXPECT_EQ(Reg(R::CONTROL), D::CTRL_BIT13 | D::CTRL_RUN | D::CTRL_ENABLE | D::CTRL_FORWARD);
    // Not among the arguments of testMove: the start speed comes from the drive's own minimum
    // speed.
    EXPECT_EQ(Reg(R::START_SPEED), 10u);
    EXPECT_EQ(Reg(R::MAX_SPEED), 200u);
    EXPECT_EQ(Reg(R::ACCEL), 3u);
    EXPECT_EQ(Reg(R::CURRENT), 7u);
    drive->testMove(-1, 200, 7, 3);
    EXPECT_EQ(Reg(R::CONTROL), D::CTRL_BIT13 | D::CTRL_RUN | D::CTRL_ENABLE);
    // Set again by hand to show that the stop leaves it alone, whereas a start clears it.
    SetReg(R::CONTROL, Reg(R::CONTROL) | D::CTRL_EXT_STOP);
    drive->testMove(0, 0, 0, 0);
    EXPECT_EQ(Reg(R::CONTROL), D::CTRL_BIT13 | D::CTRL_EXT_STOP);
}

// Builds the drive directly, with 16-bit registers at offsets of its own. Values wider than the
// register must not spill over, and negative positions must come back with their sign.
TEST_F(OLStepperMotorDriveTest, SixteenBitLayoutKeepsTheCurrentInTheModeLowByte)
{
    auto drive = std::make_unique<OLStepperEncDrive>(
        "Narrow", 0x40000400u, 0x40000, false, 0x0, -1, 0x2, 0x4, 0x6, 0x8, 0xA, 0xC, 0xE, -1, -1, false, 0, 0x10, 0,
        0, new ScriptedControl, 10, 100, Rational(1), false, 1.0, 0, 0, CyclicInt(INT32_MIN, INT32_MAX));
    // Fills the high byte, which shares its register with the current. Writing 0x1234 may replace
    // only the low byte, so 0xAB00 becomes 0xAB34.
    fpga.fpga.SetRegister(0x4000040C, 0xAB00);
    drive->writeCurrent(0x1234);
    EXPECT_EQ(fpga.fpga.GetRegister16(0x4000040C), 0xAB34u);
    drive->writeSteps(-3);
    EXPECT_EQ(drive->readSteps(), -3);
    // No encoder value was written: the drive answers with its step count here.
    EXPECT_EQ(drive->readEncoder(), -3);
    EXPECT_EQ(drive->readStatus(), 0u);
}

// At 10 steps per tick the counter would go from 10 to 20; the step is cut to the 3 that remain.
// Only the call that reaches the target answers true, and with the run bit gone the next one
// answers false.
TEST_F(OLStepperMotorDriveTest, SimulateStepLandsOnTheTargetAndClearsTheRunBit)
{
    auto drive = Make();
    drive->writeSteps(10);
    drive->setTargetPos(13);
    drive->writeMaxSpeed(2500);  // 10 steps per 4 ms tick
    // The first argument names the bits to clear, the second the bits to set.
    drive->modifyControl(0, D::CTRL_RUN);
    EXPECT_TRUE(drive->simulateStep());
    EXPECT_EQ(drive->readSteps(), 13);
    EXPECT_EQ(Reg(R::CONTROL) & D::CTRL_RUN, 0u);
    EXPECT_FALSE(drive->simulateStep());
}

// A speed of zero gives zero steps per tick, yet the drive moves by one, so that a simulated move
// still gets to its target. The run bit stays set because -1 is short of -5.
TEST_F(OLStepperMotorDriveTest, SimulateStepAtSpeedZeroStillStepsOnce)
{
    auto drive = Make();
    drive->setTargetPos(-5);
    drive->writeMaxSpeed(0);
    drive->modifyControl(0, D::CTRL_RUN);
    EXPECT_FALSE(drive->simulateStep());
    EXPECT_EQ(drive->readSteps(), -1);
    EXPECT_NE(Reg(R::CONTROL) & D::CTRL_RUN, 0u);
}

TEST_F(OLStepperMotorDriveTest, SimulateTickMovesTheEncoderWithTheSteps)
{
    StepperAxisSetup setup;
    // Four steps make one count, so after a single step back the encoder shows whether the
    // division rounds down (-1) or towards zero (0).
    setup.stepsPerCount = Rational(4);
    auto drive = Make(setup);
    drive->setTargetPos(-6);
    drive->writeMaxSpeed(250);  // one step per tick
    drive->modifyControl(0, D::CTRL_RUN);
    EXPECT_FALSE(drive->simulateTick());
    EXPECT_EQ(drive->readEncoder(), -1);  // floor(-1 / 4)
    // A value that the step count could not produce, so an unwanted update would show.
    drive->writeEncoder(77);
    drive->modifyControl(D::CTRL_RUN, 0);
    EXPECT_FALSE(drive->simulateTick());
    EXPECT_EQ(drive->readEncoder(), 77);  // no run, no update
}

TEST_F(OLStepperMotorDriveTest, EvaluateMoveSupervisesUntilTheMoveEnds)
{
    // The pointer is kept so that the reported status can be changed during the move.
    auto* control = new ScriptedControl;
    auto drive = MakeStepperDrive({}, control);
    drive->writeSteps(5);
    drive->writeEncoder(4);
    int32_t enc = 0, steps = 0, status = 0;
    // Before a start the control is not asked: the drive answers idle along with its own
    // registers, 4 and 5.
    EXPECT_EQ(drive->evaluateMove(enc, steps, status), OLStepperEncDrive::ST_IDLE);
    EXPECT_EQ(enc, 4);
    EXPECT_EQ(steps, 5);
    drive->startMove(100, 1, 2, 3, false, false, nullptr, -1, D::DEFAULT_ACCEL_SPEED_DIV, 2);
    EXPECT_EQ(control->preparedTarget, 100);
    EXPECT_EQ(Reg(R::CONTROL) & (D::CTRL_RUN | D::CTRL_ENABLE), D::CTRL_RUN | D::CTRL_ENABLE);
    EXPECT_EQ(drive->evaluateMove(enc, steps, status), OLStepperEncDrive::ST_MOVING);
    control->reported = OLStepperEncDrive::ST_ARRIVED_TRGT_CNT;
    EXPECT_EQ(drive->evaluateMove(enc, steps, status), OLStepperEncDrive::ST_ARRIVED_TRGT_CNT);
    EXPECT_EQ(status, OLStepperEncDrive::ST_ARRIVED_TRGT_CNT);
    // Any end status closes the supervision: the control would still report the arrival, but the
    // drive is idle again.
    EXPECT_EQ(drive->evaluateMove(enc, steps, status), OLStepperEncDrive::ST_IDLE);
}

// With 3/2 steps per count, 100 counts become 150 steps; the setters take counts and return steps.
TEST_F(OLStepperMotorDriveTest, SpeedSettingsInCountsRoundTrip)
{
    StepperAxisSetup setup;
    setup.stepsPerCount = Rational(3, 2);
    auto drive = Make(setup);
    EXPECT_EQ(drive->getMaxSpeedSteps(), 1500);
    EXPECT_EQ(drive->setMaxSpeedCnts(100), 150);
    EXPECT_EQ(drive->getMaxSpeedSteps(), 150);
    EXPECT_EQ(drive->getMaxSpeedCnts(), 100);
    EXPECT_EQ(drive->setMinSpeedCnts(-3), -5);  // -4.5 rounds away from zero
}

TEST_F(OLStepperMotorDriveTest, RegistryFindsTheLatestDriveOfAName)
{
    auto first = Make();
    EXPECT_EQ(OLStepperEncDrive::findByName("TestAxis"), first.get());
    StepperAxisSetup setup;
    // Another register block, so the two drives share only their name.
    setup.base = StepperRegisters::BASE + 0x100;
    auto second = Make(setup);
    EXPECT_EQ(OLStepperEncDrive::findByName("TestAxis"), second.get());
    // Removing the older drive must not take away the entry that now belongs to the newer one.
    first.reset();
    EXPECT_EQ(OLStepperEncDrive::findByName("TestAxis"), second.get());
    second.reset();
    EXPECT_EQ(OLStepperEncDrive::findByName("TestAxis"), nullptr);
    EXPECT_EQ(OLStepperEncDrive::findByName("Unknown"), nullptr);
}

// The lookup object keeps its results between visits. After each change of the registry a visit
// must give the current drives, or it would hand out a pointer to a destroyed one.
TEST_F(OLStepperMotorDriveTest, KeptLookupsOfNamesFollowEveryEntryAndRemovalOfTheRegistry)
{
    NamedStepperDrives named{"Unknown", "TestAxis"};
    // Holds the lookups by reference, so that successive visits share the kept results. The found
    // pointers come in the order of the names, with null for a name without a drive, and are
    // copied out of the callback.
    const auto visited = [&named] {
        std::vector<OLStepperEncDrive*> drives;
        OLStepperEncDrive::visitByNames(named, [&drives](OLStepperEncDrive* const* found) {
            drives.assign(found, found + 2);
        });
        return drives;
    };
    using Drives = std::vector<OLStepperEncDrive*>;
    EXPECT_EQ(visited(), (Drives{nullptr, nullptr}));
    auto first = Make();
    EXPECT_EQ(visited(), (Drives{nullptr, first.get()}));
    EXPECT_EQ(visited(), (Drives{nullptr, first.get()})) << "a second visit without a change";
    StepperAxisSetup setup;
    setup.base = StepperRegisters::BASE + 0x100;
    auto second = Make(setup);
    EXPECT_EQ(visited(), (Drives{nullptr, second.get()})) << "the name's new drive replaces the first";
    first.reset();
    EXPECT_EQ(visited(), (Drives{nullptr, second.get()}));
    second.reset();
    EXPECT_EQ(visited(), (Drives{nullptr, nullptr})) << "a removed drive is not visited";
    auto again = Make(setup);
    EXPECT_EQ(visited(), (Drives{nullptr, again.get()}));
}

TEST_F(OLStepperMotorDriveTest, EncoderDiagnosisCountsCorrectionsWhileOn)
{
    DiagTestReceiver diag(OSUtil::GetCurrentBlock());
    auto drive = Make();
    drive->setupEncoderDiag("Pump");
    ASSERT_NE(drive->getCorrectionBuffer(), nullptr);
    EXPECT_EQ(drive->getCorrectionBuffer()->getName(), "Pump_CORR");
    EXPECT_EQ(drive->getCorrectionCounter()->getName(), "Pump_ENC_CORR");
    // The high half holds a correction of 7. The buffer records that amount, while the counter
    // goes up by one for the sample.
    SetReg(R::STATUS, (7u << 16) | (1u << 11));
    drive->sampleEncoderDiag();
    // Setting up creates buffer and counter but does not switch the diagnosis on.
    EXPECT_TRUE(diag.counter("Pump_ENC_CORR").calls.empty());
    drive->setEncoderDiag(true);
    drive->sampleEncoderDiag();
    EXPECT_EQ(diag.counter("Pump_ENC_CORR").calls, (std::vector<std::string>{"add 1"}));
    EXPECT_EQ(diag.entries("Pump_CORR"), (std::vector<std::string>{"correction[cnt]", "7"}));
    drive->releaseEncoderDiag();
    EXPECT_EQ(drive->getCorrectionBuffer(), nullptr);
    // Diagnosis is still switched on here, so sampling has to cope with the buffer being gone.
    drive->sampleEncoderDiag();
}

// Without the register no buffer is created, and the calls that would use the status must do
// nothing; a written 5 reads back as 0.
TEST_F(OLStepperMotorDriveTest, NoEncoderDiagnosisWithoutStatusRegister)
{
    StepperAxisSetup setup;
    setup.withStatus = false;
    auto drive = Make(setup);
    drive->setupEncoderDiag("Valve");
    EXPECT_EQ(drive->getCorrectionBuffer(), nullptr);
    drive->setEncoderDiag(true);
    drive->sampleEncoderDiag();
    drive->resetIndexSeen();
    drive->writeStatus(5);
    EXPECT_EQ(drive->readStatus(), 0u);
}
}
