#include "BLDCTestSupport.h"
#include "TestFpga.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using D = BLDCMotorDrive;
using TM = BLDCMotorDrive::TransientMonitorState;
using DS = BLDCMotorDrive::DriveStatusFlags;
using R = BLDCAxisRegisters;

constexpr double TICK_MS = 5.0;
constexpr uint32_t MOTOR = R::MOTOR_BASE;
constexpr uint32_t CONTROLLER = R::CONTROLLER_BASE;

// A move configuration that asks for the drive's default in every numeric field.
TransientMonitorConfig DefaultsOfTheDrive()
{
    TransientMonitorConfig config;
    config.DropZoneSize_cnts = -1;
    config.DropZoneSpeed_cntsPerMs = -1.0;
    config.DoSettleCtrlr = -1;
    config.SettlingZoneSize_Cnts = -1;
    config.StartupTimeout_ms = -1;
    config.BlockTimeout_ms = -1;
    config.BlockDetSpeed_cntsPerMs = -1.0;
    config.CtrlDecayTimeoutBlock_ms = -1;
    config.CtrlDecayTimeoutDecay_ms = -1;
    config.CtrlDecay_CurrentLimit_mA = -1;
    config.CurrentLowTimeOut_ms = -1;
    config.CurrentLow_Limit_mA = -1;
    config.EncoderNoiseThreshold = -1;
    return config;
}

class BLDCMotorDriveTest : public ::testing::Test
{
protected:
    BLDCMotorDriveTest() { tag.registers().setControllerFilterRegisters(0x11, 0x22); }

    // One acquisition tick: the motor moves, the tick reads the hardware, the process supervises.
    void Tick(double ambient = 25.0)
    {
        responder.tick();
        int32_t pos = 0;
        int32_t status = 0;
        int32_t ia = 0;
        int32_t ib = 0;
        D::HardwareStatus hardware;
        drive->readHardwareStatus(pos, status, hardware, ia, ib);
        drive->update(pos, status, hardware, ia, ib, ambient);
    }
    // Ticks until the monitor terminates; answers the number of ticks, or limit + 1.
    int TicksUntilTerminated(int limit = 2000)
    {
        for (int ticks = 1; ticks <= limit; ++ticks)
        {
            Tick();
            if ((drive->getTransientMonitorState() & TM::TERMINATED) != 0)
                return ticks;
        }
        return limit + 1;
    }
    uint32_t State() const { return drive->getTransientMonitorState(); }
    uint32_t Motor(uint32_t offset) { return fpga.Get(MOTOR, offset); }

    TestFpga fpga;
    BLDCMotorTag tag{&fpga.fpga, MOTOR, 1, 0};
    std::unique_ptr<BLDCMotorDrive> drive = MakeBLDCDrive("Y", 0, &tag, TICK_MS);
    BLDCRegisterResponder responder{fpga.fpga, MOTOR, CONTROLLER, TICK_MS};
};
}

TEST(BLDCMotorDriveConversion, RegisterConversions)
{
    const struct
    {
        double speed;
        int32_t reg;
    } speeds[] = {{3000.0, 32767}, {-1.0, 0}, {1.0, 13}, {0.0, 0}, {100.0, 1280}, {0.04, 1}, {0.039, 0}};
    for (const auto& c : speeds)
    {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(c.reg, speedToRegister(c.speed));
    }
    EXPECT_EQ(100u, registerToSpeed(1280));
    EXPECT_EQ(4330u, currentToRegister(1250));
    EXPECT_EQ(3464u, currentToRegister(1000));
    EXPECT_EQ(471, phaseCurrentsToMilliampere(1154, 1154));
    EXPECT_EQ(333, phaseCurrentsToMilliampere(1154, 0));
}

TEST_F(BLDCMotorDriveTest, TheFixedPhaseCurrentsGive471mABelowCurrentModeAnd333From_It)
{
    for (uint8_t mode = 0; mode <= D::MODE_MAX; ++mode)
    {
        SCOPED_TRACE(static_cast<int>(mode));
        drive->setMode(mode, 1, 0, 0);
        EXPECT_EQ(mode < D::CURRENT ? 471 : 333, drive->getMotorCurrent_mA());
    }
}

TEST_F(BLDCMotorDriveTest, SetModeNeverRewritesAnActiveMode)
{
    drive->setMode(D::POSITION, 100, 0, 0);
    EXPECT_EQ(0x8000000Bu, Motor(D::OFFSET_MODE));
    // The register reads back without the write flag; the same mode again is not written.
    fpga.Set(MOTOR, D::OFFSET_MODE, D::POSITION);
    drive->setMode(D::POSITION, 200, 1280, 4330);
    EXPECT_EQ(static_cast<uint32_t>(D::POSITION), Motor(D::OFFSET_MODE));
    EXPECT_EQ(200u, Motor(D::OFFSET_TARGET_POSITION));
    EXPECT_EQ(1280u, Motor(D::OFFSET_SPD_LIMIT));
    EXPECT_EQ(4330u, Motor(D::OFFSET_ACC_LIMIT));
    drive->setMode(D::RUN, 0, 0, 0);
    EXPECT_EQ(0x8000000Du, Motor(D::OFFSET_MODE));
    EXPECT_EQ(0u, Motor(D::OFFSET_SPD_LIMIT));
    EXPECT_EQ(2340u, Motor(D::OFFSET_ACC_LIMIT));
    EXPECT_EQ(DS::ON | DS::RUNMODE, drive->getDriveStatus() & (DS::ON | DS::POSMODE | DS::RUNMODE));
}

TEST_F(BLDCMotorDriveTest, ThePowerStageFollowsModeAndSetpoints)
{
    fpga.Set(CONTROLLER, R::CONTROL, 0x40);
    drive->setMode(D::PWM, 0, 0, 5);
    EXPECT_EQ(0x41u, fpga.Get(CONTROLLER, R::CONTROL));
    EXPECT_EQ(5u, Motor(D::OFFSET_PWM_UC));
    EXPECT_NE(0u, drive->getDriveStatus() & DS::ON);
    drive->setMode(D::PWM, 0, 0, 0);
    EXPECT_EQ(0x40u, fpga.Get(CONTROLLER, R::CONTROL));
    EXPECT_EQ(0u, drive->getDriveStatus() & DS::ON);
    drive->setModeIRQ(D::SPEED, 77, 0, 0);
    EXPECT_EQ(0x41u, fpga.Get(CONTROLLER, R::CONTROL));
    EXPECT_EQ(77u, Motor(D::OFFSET_SPEED_SETPOINT));
}

TEST_F(BLDCMotorDriveTest, AMoveWithTheResponderFollowingArrives)
{
    drive->moveTo(5000, 100.0, 1250, DefaultsOfTheDrive());
    EXPECT_EQ(5000u, Motor(D::OFFSET_TARGET_POSITION));
    EXPECT_EQ(1280u, Motor(D::OFFSET_SPD_LIMIT));
    EXPECT_EQ(4330u, Motor(D::OFFSET_ACC_LIMIT));
    // 500 counts a tick: at the target after ten ticks, standing (arrived) in the eleventh.
    EXPECT_EQ(11, TicksUntilTerminated());
    EXPECT_EQ(TM::MOVE | TM::TERMINATED | TM::SETTLING_ZONE | TM::DROP_ZONE | TM::ARRIVED, State());
    EXPECT_EQ(D::RA_DONE, drive->resultCode());
    EXPECT_EQ(D::BLDCMD_TM_RESFL_NONE, drive->transientMonitorResultFlag());
    EXPECT_EQ(333, drive->getMoveState().statistics.peak);  // the phase currents of POSITION mode
    EXPECT_EQ(11, drive->getMoveState().statistics.count);
    EXPECT_EQ(0u, drive->getDriveStatus() & DS::MOVING);
}

TEST_F(BLDCMotorDriveTest, AMoveOfNegativeFieldsRunsWithTheDefaults)
{
    TransientMonitorConfig config = DefaultsOfTheDrive();
    drive->moveTo(1000, 1.0, 500, config);
    const TransientMonitorConfig& active = drive->getActiveTransientMonitorConfig();
    EXPECT_EQ(TransientMonitorConfig().text(), active.text());
    const D::MoveState& m = drive->getMoveState();
    EXPECT_EQ(80, m.StartupCounterLimit);     // 401 ms of 5 ms ticks, rounded
    EXPECT_EQ(40, m.CtrlDecayCounterLimit_Decay);
    EXPECT_EQ(100, m.CurrentLowCounterLimit);
    EXPECT_EQ(12, m.DropZoneSpeed_cntsPerTick);  // 2.5 counts raised to the noise threshold
    EXPECT_EQ(1000, m.RemainingDistance);
    EXPECT_EQ(1, m.direction);

    config.EncoderNoiseThreshold = 50;
    config.BlockDetSpeed_cntsPerMs = 20.0;
    drive->moveTo(0, 1.0, 500, config);
    EXPECT_EQ(50, m.DropZoneSpeed_cntsPerTick);
    EXPECT_EQ(100, m.BlockDetSpeed_cntsPerTick);
}

TEST_F(BLDCMotorDriveTest, AHeldAxisEndsBlocked)
{
    struct Case
    {
        bool expectBlocking;
        int ticks;
        uint32_t errorBits;
        int32_t result;
    };
    // Expected: the block is seen once the start-up time is over. Unexpected: it must last the block time too.
    const Case cases[] = {{true, 81, 0, D::RA_DONE}, {false, 161, TM::ERR_BLOCKED_POS, D::RE_UNEXPECTED_BLOCKED}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expectBlocking);
        responder.hold(true);
        TransientMonitorConfig config = DefaultsOfTheDrive();
        config.ExpectBlocking = c.expectBlocking;
        drive->moveTo(3000, 10.0, 500, config);
        EXPECT_EQ(c.ticks, TicksUntilTerminated());
        EXPECT_NE(0u, State() & TM::BLOCKED_POS);
        EXPECT_EQ(c.errorBits, State() & (TM::ERR_BLOCKED_POS | TM::ERR_BLOCKED_CURR));
        EXPECT_EQ(0u, State() & (TM::CHECKING_BLOCK | TM::CHECKING_CTRL_DECAY));
        EXPECT_EQ(c.result, drive->resultCode());
        drive->clearTransientMonitorState();
    }
}

TEST_F(BLDCMotorDriveTest, AnExpectedBlockThatNeverComesFails)
{
    TransientMonitorConfig config = DefaultsOfTheDrive();
    config.ExpectBlocking = true;
    drive->moveTo(1000, 100.0, 500, config);
    TicksUntilTerminated();
    EXPECT_NE(0u, State() & TM::ARRIVED);
    EXPECT_EQ(D::RE_EXPECTED_BLOCK_FAILED, drive->resultCode());
    EXPECT_EQ(D::BLDCMD_TM_RESFL_ERROR, drive->transientMonitorResultFlag());
}

TEST_F(BLDCMotorDriveTest, TheDropZoneIncludesItsBoundary)
{
    const struct
    {
        int32_t distance;
        bool arrivedAtOnce;
    } cases[] = {{40, true}, {41, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        responder.hold(true);
        responder.setPosition(2000 - c.distance);
        drive->moveTo(2000, 1.0, 500, DefaultsOfTheDrive());
        Tick();
        EXPECT_EQ(c.arrivedAtOnce, (State() & TM::ARRIVED) != 0);
        EXPECT_EQ(c.arrivedAtOnce, (State() & TM::TERMINATED) != 0);
        EXPECT_EQ(c.arrivedAtOnce, (State() & TM::DROP_ZONE) != 0);
        drive->clearTransientMonitorState();
    }
}

TEST_F(BLDCMotorDriveTest, ControllerDecayIsCheckedInTheDropZone)
{
    const struct
    {
        int32_t currentLimit_mA;
        int ticks;
        uint32_t outcome;
        int32_t result;
    } cases[] = {
        // 471 mA below the limit: decayed after 40 checking ticks; above it: blocked by current after 80.
        {1000, 42, TM::DECAYED, D::RA_DONE},
        {100, 82, TM::BLOCKED_CURR | TM::ERR_BLOCKED_CURR, D::RE_UNEXPECTED_BLOCKED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.currentLimit_mA);
        responder.setPosition(0);
        TransientMonitorConfig config = DefaultsOfTheDrive();
        config.DoCheckCtrlDecay = true;
        config.CtrlDecay_CurrentLimit_mA = c.currentLimit_mA;
        // 20 counts a tick: in the drop zone, slowly, from the second tick on.
        drive->moveTo(20, 4.0, 500, config);
        EXPECT_EQ(c.ticks, TicksUntilTerminated());
        EXPECT_EQ(c.outcome, State() & (TM::DECAYED | TM::BLOCKED_CURR | TM::ERR_BLOCKED_CURR));
        EXPECT_NE(0u, State() & TM::ARRIVED);
        EXPECT_EQ(c.result, drive->resultCode());
        drive->clearTransientMonitorState();
    }
}

TEST_F(BLDCMotorDriveTest, TooLittleCurrentOutsideTheDropZoneIsAnError)
{
    responder.hold(true);
    TransientMonitorConfig config = DefaultsOfTheDrive();
    config.CurrentLow_Limit_mA = 1000;
    drive->moveTo(5000, 100.0, 1250, config);
    EXPECT_EQ(100, TicksUntilTerminated());
    EXPECT_NE(0u, State() & TM::ERR_LOW_CURR);
    EXPECT_EQ(D::RE_LOW_CURRENT_MOVE, drive->resultCode());
}

TEST_F(BLDCMotorDriveTest, SettlingSwitchesTheControllerGains)
{
    DynamicControllerParams gains;
    gains.POS_P_GAIN_SHIFT_Move = 0x101;
    gains.POS_P_GAIN_SHIFT_Settle = 0x202;
    gains.POS_P_GAIN_SHIFT_Steady = 0x303;
    gains.SPD_I_GAIN_SHIFT_Settle = 0;
    drive->setControllerParams(gains);
    TransientMonitorConfig config = DefaultsOfTheDrive();
    config.DoSettleCtrlr = 1;
    drive->moveTo(1000, 100.0, 500, config);
    EXPECT_EQ(0x101u, Motor(D::OFFSET_POS_P_GAIN));
    fpga.Set(MOTOR, D::OFFSET_SPD_I_GAIN, 0x55);
    Tick();  // 500 counts from the target
    EXPECT_EQ(0x101u, Motor(D::OFFSET_POS_P_GAIN));
    Tick();  // at the target: inside the settling zone
    EXPECT_EQ(0x202u, Motor(D::OFFSET_POS_P_GAIN));
    EXPECT_EQ(0x55u, Motor(D::OFFSET_SPD_I_GAIN));  // a gain of 0 is not written
    EXPECT_EQ(1, TicksUntilTerminated());  // standing at the target
    EXPECT_EQ(0x303u, Motor(D::OFFSET_POS_P_GAIN));
}

TEST_F(BLDCMotorDriveTest, AbortEndsTheMoveAndSwitchesTheDriveOff)
{
    drive->moveTo(5000, 100.0, 1250, DefaultsOfTheDrive());
    Tick();
    drive->abortMove();
    EXPECT_EQ(TM::ABORTED | TM::TERMINATED, State() & (TM::ABORTED | TM::TERMINATED | TM::CHECKING_BLOCK));
    EXPECT_EQ(D::BLDCMD_TM_RESFL_ABORTED, drive->transientMonitorResultFlag());
    EXPECT_EQ(static_cast<uint8_t>(D::PWM), drive->getMode());
    EXPECT_EQ(0u, fpga.Get(CONTROLLER, R::CONTROL) & D::CTRL_ENABLED);
}

TEST_F(BLDCMotorDriveTest, OneStickyErrorIsTakenPerTickPositionLimitFirst)
{
    fpga.Set(CONTROLLER, R::CONTROL, D::CTRL_OVER_CURRENT | D::CTRL_POSITION_LIMIT | D::CTRL_ENCODER_ERROR | 0x20);
    const struct
    {
        uint32_t status;
        int32_t result;
    } steps[] = {{DS::ERRHW_POS, D::RE_POSITION_LIMIT_ERROR},
                 {DS::ERRHW_POS | DS::ERRHW_ENC, D::RE_ENCODER_FAILED},
                 {DS::ERRHW_POS | DS::ERRHW_ENC | DS::ERR_OVRCURR, D::RE_OVER_CURRENT},
                 {DS::ERRHW_POS | DS::ERRHW_ENC | DS::ERR_OVRCURR, D::RE_OVER_CURRENT}};
    for (const auto& step : steps)
    {
        Tick();
        EXPECT_EQ(step.status, drive->getDriveStatus() & (DS::ERRHW_POS | DS::ERRHW_ENC | DS::ERR_OVRCURR));
        EXPECT_EQ(step.result, drive->resultCode());
    }
    EXPECT_EQ(0x20u, fpga.Get(CONTROLLER, R::CONTROL));
    drive->clearHardwareErrorFlags();
    EXPECT_EQ(D::RA_DONE, drive->resultCode());

    fpga.Set(CONTROLLER, R::CONTROL, D::CTRL_OVER_CURRENT | 0x21);
    EXPECT_FALSE(drive->clearNextHardwareError());
    EXPECT_TRUE(drive->clearNextHardwareError());
    drive->clearErrorBits(32);
    EXPECT_EQ(1u, fpga.Get(CONTROLLER, R::CONTROL));
}

TEST_F(BLDCMotorDriveTest, TheContinuousMonitorCountsPositionDeviation)
{
    ContinuousMonitorConfig config;
    config.PosDevTimeout_ms = 50.0;
    config.PosDev_CurrentLimit_mA = 400;
    drive->setContinuousMonitorConfig(config);
    EXPECT_EQ(10, drive->getThermalState().PosDevCounterLimit);
    for (int tick = 1; tick <= 10; ++tick)
    {
        Tick();
        EXPECT_NE(0u, drive->getDriveStatus() & DS::POSDEV);
        EXPECT_EQ(tick == 10, (drive->getDriveStatus() & DS::ERR_POSDEV) != 0) << tick;
    }
    EXPECT_EQ(D::RE_POSITION_DEVIATION, drive->resultCode());
}

TEST_F(BLDCMotorDriveTest, WithoutDeviationDetectionAMoveEndsWithTheHoldCurrent)
{
    ContinuousMonitorConfig config;
    config.PosDevDetectionMode = 0;
    drive->setContinuousMonitorConfig(config);
    drive->moveTo(1000, 100.0, 1250, DefaultsOfTheDrive());
    EXPECT_EQ(4330u, Motor(D::OFFSET_ACC_LIMIT));
    // The tick that ends the move sees the axis standing.
    TicksUntilTerminated();
    EXPECT_EQ(1000u, Motor(D::OFFSET_TARGET_POSITION));
    EXPECT_EQ(0u, Motor(D::OFFSET_SPD_LIMIT));
    EXPECT_EQ(currentToRegister(500), Motor(D::OFFSET_ACC_LIMIT));
    EXPECT_EQ(0u, drive->getDriveStatus() & (DS::POSDEV | DS::ERR_POSDEV));
}

TEST_F(BLDCMotorDriveTest, TheThermalModelHeatsWithTheCurrentSquared)
{
    const ThermalSimulationConfig& derived = drive->getThermalSimulationConfig();
    EXPECT_DOUBLE_EQ(3.3333333333333334e-08 * 0.005, derived.ISqrToDegPerTick);
    EXPECT_DOUBLE_EQ(120000.0, derived.ExpDecayTimeConstTicks);
    EXPECT_DOUBLE_EQ(std::exp(-1.0 / 120000.0), derived.DecayConst);

    ThermalSimulationConfig hot;
    hot.ISqrToDegPerSecmAmA = 1.25e-7;
    hot.ExpDecayTimeConst = 10.0;
    drive->setThermalSimulationConfig(hot);
    const double a = 1.25e-7 * 0.005 * 471.0 * 471.0;
    const double d = std::exp(-1.0 / 2000.0);
    for (int tick = 0; tick < 1000; ++tick)
        Tick(20.0);
    const double expected = a * (1.0 - std::pow(d, 1000)) / (1.0 - d);
    EXPECT_NEAR(expected, drive->getThermalState().ThermalSim_TempAboveAmbient, 1e-9);
    EXPECT_NEAR(expected + 20.0, drive->getThermalState().ThermalSim_TempAbs, 1e-9);
}

TEST_F(BLDCMotorDriveTest, OverTemperatureHasAHysteresisAndExcludesItsThreshold)
{
    const struct
    {
        double ambient;
        bool error;
    } steps[] = {{70.0, false}, {70.5, true}, {60.0, true}, {55.0, true}, {54.5, false}, {70.0, false}};
    D::HardwareStatus none;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.ambient);
        // No current: the temperature is the ambient one.
        drive->update(0, 0, none, 0, 0, step.ambient);
        EXPECT_EQ(step.error, (drive->getDriveStatus() & DS::ERR_OVRTEMP) != 0);
    }
    drive->update(0, 0, none, 0, 0, 80.0);
    EXPECT_EQ(D::RE_OVER_TEMP, drive->resultCode());
    ThermalSimulationConfig unprotected;
    unprotected.ProtectOverTemp = 0;
    drive->setThermalSimulationConfig(unprotected);
    drive->update(0, 0, none, 0, 0, 80.0);
    EXPECT_EQ(0u, drive->getDriveStatus() & DS::ERR_OVRTEMP);
}

TEST_F(BLDCMotorDriveTest, OneOwnerAtATime)
{
    int first = 0;
    int second = 0;
    EXPECT_EQ(1, drive->allocate(&first));
    EXPECT_EQ(2, drive->allocate(&first));
    EXPECT_EQ(0, drive->allocate(&second));
    EXPECT_EQ(0, drive->release(&second));
    EXPECT_EQ(0, drive->allocationCount(&second));
    EXPECT_EQ(2, drive->allocationCount(&first));
    EXPECT_EQ(1, drive->release(&first));
    EXPECT_EQ(0, drive->release(&first));
    EXPECT_EQ(1, drive->allocate(&second));
}

TEST_F(BLDCMotorDriveTest, ConstructionAndRegisterAccess)
{
    fpga.Set(MOTOR, D::OFFSET_CALIBRATION, 99);
    auto second = MakeBLDCDrive("Z", 0, &tag, TICK_MS);
    EXPECT_EQ(0, second->readCalibrationWord());
    EXPECT_EQ(0, second->readEncoderIndexFound());
    responder.setIndexFound(true);
    EXPECT_EQ(1, second->readEncoderIndexFound());
    second->setCrmRange(-5, 7);
    EXPECT_EQ(static_cast<uint32_t>(-5), fpga.Get(CONTROLLER, 52));
    EXPECT_EQ(7u, fpga.Get(CONTROLLER, 56));
    EXPECT_EQ(0xFFFF4321u, second->readEncoderErrorCounters());
    EXPECT_EQ(-20482, second->readLongestEncoderCorrection());
}

TEST(BLDCMotorDriveText, ResultAndModeNames)
{
    EXPECT_STREQ("RA_DONE", D::resultText(0));
    EXPECT_STREQ("RE_UNEXPECTED_BLOCKED", D::resultText(1000));
    EXPECT_STREQ("RE_POSITION_DEVIATION", D::resultText(1002));
    EXPECT_STREQ("RE_OVER_CURRENT", D::resultText(1007));
    EXPECT_STREQ("???", D::resultText(1008));
    EXPECT_STREQ("PWM", D::modeName(0));
    EXPECT_STREQ("POSITION", D::modeName(11));
    EXPECT_STREQ("MODE_MAX", D::modeName(15));
    EXPECT_STREQ("Unknown", D::modeName(16));
    EXPECT_STREQ("Unknown", D::modeName(-1));
    EXPECT_STREQ("BLDCMD_TM_RESFL_NONE", D::transientMonitorResultFlagName(0));
    EXPECT_STREQ("BLDCMD_TM_RESFL_ERROR", D::transientMonitorResultFlagName(3));
    EXPECT_STREQ("BLDCMD_TM_RESFL_ABORTED", D::transientMonitorResultFlagName(2));
}

TEST(BLDCMotorDriveText, StateWordsListTheirSetBitsInOrder)
{
    const uint32_t state = TM::MOVE | TM::TERMINATED | TM::CHECKING_BLOCK | TM::ERR_LOW_CURR;
    EXPECT_EQ("move|terminated|checking block|ERR LOW CURR|", D::transientMonitorStateText(state));
    EXPECT_EQ("Move-|Term.-|Blk?ERRLOWCURR.|", D::transientMonitorStateShortText(state));
    EXPECT_EQ("", D::transientMonitorStateText(0));
    EXPECT_EQ("NoIdx|off|", D::driveStatusText(0));
    EXPECT_EQ("ON|posmode|moving|ERRHW_ENC|",
              D::driveStatusText(DS::INDEX_FOUND | DS::ON | DS::POSMODE | DS::RUNMODE | DS::MOVING | DS::ERRHW_ENC));
    EXPECT_EQ("off|runmode|ERR_OVRTEMP|ERR_OVRCURR|",
              D::driveStatusText(DS::INDEX_FOUND | DS::RUNMODE | DS::ERR_OVRTEMP | DS::ERR_OVRCURR));
}

TEST_F(BLDCMotorDriveTest, MoveAndThermalStateTexts)
{
    drive->moveTo(300, 1.0, 500, DefaultsOfTheDrive());
    const std::string text = drive->moveStateText();
    EXPECT_EQ(0u, text.find(" ElapsedTicks=0, StartPos=0, CurrPos=0, LastPos=0, TargetPos=300\n    FPGAStatus="));
    EXPECT_NE(std::string::npos, text.find("\n    RemainingDistance=300, LastRemainingDistance=300\n"));
    EXPECT_NE(std::string::npos, text.find("\n    CurrentStatistics:  Peak=0, Avg=0"));
    EXPECT_EQ(0u, drive->thermalStateText().find(" Current=0\n    PosDevCounterLimit=1000, PosDevCounter=0\n    "
                                                 "ThermalSim_TempAboveAmbient=0, ThermalSim_TempAbs=0"));
}
