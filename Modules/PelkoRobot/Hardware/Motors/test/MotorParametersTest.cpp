/*
 * Checks the numbers each robot axis works with, from construction through INIT phase 3 to
 * activation, and how drive parameters are clamped and turned into encoder counts. Y and Z take
 * their motion from settings, lose it in phase 3 and get it back on activation, while theta takes
 * its motion from its drive object. The clamping tests put a motor with bounds of their own into
 * the cell, and later tests use theta's real bounds. Order matters in the start-up tests, because
 * each stage overwrites values of the one before.
 */
#include "MotorTestSupport.h"

#include <cmath>

namespace
{
// A robot motor whose clamp bounds the test chooses (at the register blocks of a free axis).
class ClampedMotor : public PelkoBLDCMotor
{
public:
    // The bounds are set after the base constructor, replacing whatever it left there. Fields that
    // the test does not fill keep the bounds of a default DriveParams.
    ClampedMotor(const DriveParams& minimum, const DriveParams& maximum)
        : PelkoBLDCMotor(7, 8, "CLAMPED", 0x40021000, 0x40022000, 0, MotorCell::PERIOD_MS, 546)
    {
        minDriveParams = minimum;
        maxDriveParams = maximum;
    }
    void onModuleSetup() override {}
};

// The motion values in device units: speeds in counts per millisecond, acceleration in counts per
// millisecond squared.
struct Motion
{
    int32_t current;
    double speed;
    double speedInit;
    double acc;
};

Motion motionOf(const PelkoBLDCMotor& motor)
{
    const MotorDefaultParams params = motor.getMotorDefaultParams();
    return {params.Current, params.Speed, params.SpeedInit, params.Acc};
}

// Speeds are whole counts and compare exactly; the acceleration is not rounded, so it gets a
// tolerance.
void expectMotion(const PelkoBLDCMotor& motor, const Motion& expected)
{
    SCOPED_TRACE(motor.getName());
    const Motion actual = motionOf(motor);
    EXPECT_EQ(actual.current, expected.current);
    EXPECT_EQ(actual.speed, expected.speed);
    EXPECT_EQ(actual.speedInit, expected.speedInit);
    EXPECT_NEAR(actual.acc, expected.acc, 1e-9);
}

// Counts per degree at gear ratio 50, about 9102.2. A speed of 210 degrees per second is 9102.2 *
// 210 / 1000 = 1911.5 and is expected as 1911; the division by 1000 goes from seconds to
// milliseconds.
const double THETA_R1_FACTOR = 50.0 * 65536.0 / 360.0;
}  // namespace

TEST(MotorParametersTest, ConstructionWiresEachAxis)
{
    MotorCell cell(false);
    // Y and Z from their settings (mm to um); theta keeps the device's own values but for its set-up.
    expectMotion(*cell.y, {2500, 819.0, 164.0, 4000.0 * 1000.0 * 1.6384 / 1e6});
    // For Z, 100 mm/s is 100 um per millisecond, and at 1.6384 counts per um that is 163.84,
    // rounded to 164. Y's 500 mm/s gives 819.2 and so 819.
    expectMotion(*cell.z, {2000, 164.0, 164.0, 200.0 * 1000.0 * 1.6384 / 1e6});
    expectMotion(*cell.theta, {1500, 150.0, 75.0, 0.07});
    EXPECT_EQ(cell.theta->getMotorDefaultParams().IndexSearchWiggleTime, 500);
    EXPECT_EQ(cell.y->getMotorDefaultParams().IndexSearchWiggleTime, 100);
    const ContinuousMonitorConfig monitor = cell.theta->getDrive().getContinuousMonitorConfig();
    EXPECT_EQ(monitor.PosDevDetectionMode, 0);
    EXPECT_EQ(monitor.PosDev_CurrentLimit_mA, 600);
    EXPECT_EQ(cell.y->getDrive().getContinuousMonitorConfig().PosDevDetectionMode, 1);
    // The drive parameters are present from construction but do not shape the motion yet: their
    // 210 degrees per second would give 1911 counts, where 150 was found above.
    EXPECT_EQ(cell.theta->getCurrentDriveParams(), cell.theta->getDefaultDriveParams());
    // Differs from the ThetaDriveLP2_50 object only in the last value, 1.5 against 1.0, which is
    // what tells the built-in set from that object.
    EXPECT_EQ(cell.theta->getDefaultDriveParams(),
              DriveParams(2, 50.0, -1, -13.0, 373.0, 1.0, 1000, 1000, 210.0, 30.0, 600.0, 1.5));
    EXPECT_EQ(cell.y->getCurrentDriveParams(), DriveParams());

    struct Wiring
    {
        PelkoBLDCMotor* motor;
        int32_t motorId;
        uint16_t motorNumber;
        const char* name;
        int32_t errorParameter;
    };
    // The motor number is one above the motor id, and Z alone has its own error parameter.
    const Wiring wirings[] = {{cell.z.get(), 0, 1, "ZAXIS", 551}, {cell.y.get(), 1, 2, "YAXIS", 546},
                              {cell.theta.get(), 2, 3, "THETA", 546}};
    for (const Wiring& each : wirings)
    {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.motor->getMotorId(), each.motorId);
        EXPECT_EQ(each.motor->getTag().getMotorNumber(), each.motorNumber);
        EXPECT_EQ(std::string(each.motor->getName()), each.name);
        // The lookup by id must return this very motor, which also shows that no two axes share an
        // id.
        EXPECT_EQ(BLDCMotorOpSeqDev::findDevice(each.motorId), each.motor);
        EXPECT_TRUE(each.motor->getDrive().isDetected());
        EXPECT_EQ(each.motor->getDrive().getDefaultTransientMonitorConfig().EncoderNoiseThreshold, 12);
        const BLDCMonitorErrorEvents& events = each.motor->getMonitorErrorEvents();
        // Six consecutive events, 29630 to 29635, each triggered by the axis's own error
        // parameter.
        for (int32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(events.pairs[i].event, 29630 + i);
            EXPECT_EQ(events.pairs[i].trigger, each.errorParameter);
        }
        EXPECT_EQ(events.group, 0);
    }
}

TEST(MotorParametersTest, InitPhaseThreeGivesYAndZTheZeroSetAndThetaItsDriveObject)
{
    MotorCell cell;
    cell.RunPhase3();
    // The settings read at construction are gone at this point, so Y and Z have no usable motion
    // until they are activated.
    expectMotion(*cell.y, {0, -1.0, -1.0, -1.0});
    expectMotion(*cell.z, {0, -1.0, -1.0, -1.0});
    EXPECT_EQ(cell.theta->getCurrentDriveParams(),
              DriveParams(3, 50.0, -1, -14.8, 371.2, 1.0, 2500, 2500, 210.0, 30.0, 600.0, 1.2));
    // From ThetaDrivePP_R1: current 2500, 210 degrees per second as 1911 counts, 30 as 273, and an
    // acceleration of 9102.2 * 600 / 1e6 = 5.46.
    expectMotion(*cell.theta, {2500, 1911.0, 273.0, THETA_R1_FACTOR * 600.0 / 1e6});
    EXPECT_EQ(cell.theta->getMotorDefaultParams().IndexSearchVoltageCounts, 4888);
}

TEST(MotorParametersTest, ActivationWritesEachAxisControllerAndTakesYAndZSettingsAgain)
{
    MotorCell cell;
    cell.RunPhase3();
    struct Register
    {
        uint32_t base;
        uint32_t offset;
        uint32_t value;
    };
    using B = RobotAxisBases;
    // The speed filter holds a value that the activation must overwrite with 0.
    for (uint32_t base : {B::Y_A, B::THETA_A, B::Z_A})
        cell.fpga.SetRegister32(base + 56, 0x10000);
    for (PelkoBLDCMotor* motor : cell.Motors())
        cell.Activate(*motor);
    // Offset 56 is expected to be 0 on the three axes, which proves the overwrite of the value
    // planted above. Offsets 48, 52, 64 and 68 of Y carry the same four numbers as expectedGains
    // below.
    const Register registers[] = {
        {B::Y_A, 48, 0xD0004},  {B::Y_A, 52, 0x50002},  {B::Y_A, 64, 0x30001},   {B::Y_A, 68, 0x30009},
        {B::Y_A, 56, 0},        {B::THETA_A, 48, 0},    {B::THETA_A, 52, 0},     {B::THETA_A, 64, 0x30001},
        {B::THETA_A, 68, 0x30009}, {B::THETA_A, 56, 0}, {B::Z_A, 48, 0x200001},  {B::Z_A, 52, 0x100001},
        {B::Z_A, 64, 0x10003},  {B::Z_A, 68, 0x1000B},  {B::Z_A, 56, 0},
    };
    for (const Register& each : registers)
    {
        SCOPED_TRACE(std::to_string(each.base) + "+" + std::to_string(each.offset));
        EXPECT_EQ(cell.Reg(each.base + each.offset), each.value);
    }
    // Y and Z are back at the figures from construction, while theta keeps those of its drive
    // object.
    expectMotion(*cell.y, {2500, 819.0, 164.0, 4000.0 * 1000.0 * 1.6384 / 1e6});
    expectMotion(*cell.z, {2000, 164.0, 164.0, 200.0 * 1000.0 * 1.6384 / 1e6});
    expectMotion(*cell.theta, {2500, 1911.0, 273.0, THETA_R1_FACTOR * 600.0 / 1e6});
    const DynamicControllerParams gains = cell.y->getDrive().getControllerParams();
    const int32_t expectedGains[] = {0xD0004, 0x50002, 0x30001, 0x30009};
    // One row for each of steady, move and settle. Y uses the same four gains in the three phases,
    // so a row that differs means a phase was missed.
    const int32_t yGains[3][4] = {
        {gains.POS_P_GAIN_SHIFT_Steady, gains.POS_D_GAIN_SHIFT_Steady, gains.SPD_P_GAIN_SHIFT_Steady,
         gains.SPD_I_GAIN_SHIFT_Steady},
        {gains.POS_P_GAIN_SHIFT_Move, gains.POS_D_GAIN_SHIFT_Move, gains.SPD_P_GAIN_SHIFT_Move,
         gains.SPD_I_GAIN_SHIFT_Move},
        {gains.POS_P_GAIN_SHIFT_Settle, gains.POS_D_GAIN_SHIFT_Settle, gains.SPD_P_GAIN_SHIFT_Settle,
         gains.SPD_I_GAIN_SHIFT_Settle}};
    for (const auto& phase : yGains)
        EXPECT_EQ(std::vector<int32_t>(phase, phase + 4), std::vector<int32_t>(expectedGains, expectedGains + 4));
    // Z sets its gains in the registers but leaves this move gain at the default, so its value
    // cannot be read from the controller params.
    EXPECT_EQ(cell.z->getDrive().getControllerParams().POS_P_GAIN_SHIFT_Move, DynamicControllerParams::DEFAULT_GAIN_SHIFT);
    EXPECT_EQ(cell.y->getDrive().getDefaultTransientMonitorConfig().DoSettleCtrlr, 1);
    EXPECT_EQ(cell.z->getDrive().getDefaultTransientMonitorConfig().DoSettleCtrlr, 0);
    struct Search
    {
        PelkoBLDCMotor* motor;
        int32_t wiggle;
        int32_t voltage;
    };
    // For Y the wiggle time was 100 at construction and is 200 after activation; theta stays at
    // 500 throughout.
    for (const Search& each : {Search{cell.y.get(), 200, 4888}, Search{cell.z.get(), 200, 7333},
                               Search{cell.theta.get(), 500, 4888}})
    {
        SCOPED_TRACE(each.motor->getName());
        EXPECT_EQ(each.motor->getMotorDefaultParams().IndexSearchWiggleTime, each.wiggle);
        EXPECT_EQ(each.motor->getMotorDefaultParams().IndexSearchVoltageCounts, each.voltage);
    }
    // Z changes its controller filter around each move's drive command.
    cell.InHost([&] { cell.z->onMoveStart(nullptr); });
    EXPECT_EQ(cell.Reg(B::Z_A + 48), 0x200000u);
    EXPECT_EQ(cell.Reg(B::Z_A + 52), 0x100000u);
    cell.InHost([&] { cell.z->onMoveEnd(nullptr); });
    EXPECT_EQ(cell.Reg(B::Z_A + 48), 0x200001u);
    EXPECT_EQ(cell.Reg(B::Z_A + 52), 0x100001u);
    // The same hooks on the other axes must leave Y's register alone.
    cell.InHost([&] {
        cell.y->onMoveStart(nullptr);
        cell.theta->onMoveEnd(nullptr);
    });
    EXPECT_EQ(cell.Reg(B::Y_A + 48), 0xD0004u);
}

TEST(MotorParametersTest, EachFieldIsClampedAndTheMaximumWinsWhenTheBoundsCross)
{
    MotorCell cell(false);
    using Field = double DriveParams::*;
    struct Case
    {
        Field field;
        double value;
        double minimum;
        double maximum;
        double expected;
    };
    // Where the bounds cross, the order of clamping shows: 5 with minimum 10 and maximum 1 is
    // raised to 10 and then lowered to 1. With the maximum applied first the result would be 10.
    const Case cases[] = {
        {&DriveParams::gearratio, 5.0, 1.0, 10.0, 5.0},
        {&DriveParams::gearratio, 0.5, 1.0, 10.0, 1.0},
        {&DriveParams::gearratio, 20.0, 1.0, 10.0, 10.0},
        {&DriveParams::gearratio, 5.0, 10.0, 1.0, 1.0},
        {&DriveParams::refblocksetval, -30.0, -23.0, 383.0, -23.0},
        {&DriveParams::scndblocksetval, 400.0, -23.0, 383.0, 383.0},
        {&DriveParams::pathchecktolerance, 0.0, 0.1, 5.0, 0.1},
        {&DriveParams::speedopappunits, 1000.0, 50.0, 720.0, 720.0},
        {&DriveParams::speedinitappunits, 1.0, 5.0, 100.0, 5.0},
        {&DriveParams::accelopappunits, 600.0, 700.0, 650.0, 650.0},
        {&DriveParams::idxsrchvltgfact, 2.0, 0.5, 1.5, 1.5},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.value) + " in " + std::to_string(each.minimum) + ".." +
                     std::to_string(each.maximum));
        // Only the field under test gets bounds here, so the other clamped fields are held to the
        // default ones.
        DriveParams minimum;
        DriveParams maximum;
        minimum.*each.field = each.minimum;
        maximum.*each.field = each.maximum;
        DriveParams given;
        given.*each.field = each.value;
        given.geartype = 7;
        given.turnsense = -1;
        given.currentopma = 50;
        DriveParams result;
        cell.Run([&] {
            ClampedMotor motor(minimum, maximum);
            motor.updateAndRangeCheckDriveParams(given);
            result = motor.getCurrentDriveParams();
        });
        EXPECT_EQ(result.*each.field, each.expected);
        // Gear type and turn sense pass unchanged; the current is clamped to its own bounds (0 here).
        EXPECT_EQ(result.geartype, 7);
        EXPECT_EQ(result.turnsense, -1);
        EXPECT_EQ(result.currentopma, 0);
    }
}

TEST(MotorParametersTest, TheIndexSearchVoltageIsScaledByTheWholeFactor)
{
    MotorCell cell(false);
    DriveParams minimum;
    DriveParams maximum;
    minimum.idxsrchvltgfact = 0.5;
    maximum.idxsrchvltgfact = 1.5;
    struct Case
    {
        double factor;
        int32_t voltage;
    };
    // The factor is cut to a whole number after clamping: 1.5 and 1.2 count as 1 and give 4888,
    // 0.9 counts as 0. The 0.1 is first raised to 0.5 and still ends at 0.
    for (const Case& each : {Case{1.5, 4888}, Case{1.0, 4888}, Case{1.2, 4888}, Case{0.9, 0}, Case{0.1, 0}})
    {
        SCOPED_TRACE(each.factor);
        // A start value that no case expects, so a missing result shows up.
        int32_t voltage = -1;
        cell.Run([&] {
            ClampedMotor motor(minimum, maximum);
            DriveParams params;
            params.idxsrchvltgfact = each.factor;
            motor.updateAndRangeCheckDriveParams(params);
            // Takes the checked params over into the device's values, which are read next.
            motor.applyDriveParams();
            voltage = motor.getMotorDefaultParams().IndexSearchVoltageCounts;
        });
        EXPECT_EQ(voltage, each.voltage);
    }
}

TEST(MotorParametersTest, ThetasSettersStoreTheClampedValue)
{
    MotorCell cell;
    cell.RunPhase3();
    struct Case
    {
        std::function<void()> set;
        double DriveParams::*field;
        double stored;
        double MotorDefaultParams::*counts;
        double expectedCounts;
    };
    // Expected counts are computed from the clamped value, not the given one: 1000 is stored as
    // 720 and gives 6553.6, rounded to 6554. The setters run one after another on the same motor,
    // but each case looks at its own field.
    const Case cases[] = {
        {[&] { cell.theta->setSpeed(1000.0); }, &DriveParams::speedopappunits, 720.0, &MotorDefaultParams::Speed,
         std::floor(THETA_R1_FACTOR * 720.0 / 1000.0 + 0.5)},
        {[&] { cell.theta->setSpeed(100.0); }, &DriveParams::speedopappunits, 100.0, &MotorDefaultParams::Speed,
         std::floor(THETA_R1_FACTOR * 100.0 / 1000.0 + 0.5)},
        {[&] { cell.theta->setSpeedInit(1.0); }, &DriveParams::speedinitappunits, 5.0,
         &MotorDefaultParams::SpeedInit, std::floor(THETA_R1_FACTOR * 5.0 / 1000.0 + 0.5)},
        {[&] { cell.theta->setAcc(5000.0); }, &DriveParams::accelopappunits, 1200.0, &MotorDefaultParams::Acc,
         THETA_R1_FACTOR * 1200.0 / 1e6},
    };
    for (const Case& each : cases)
    {
        DriveParams current;
        // Just a holder until the block below assigns the motor's values.
        MotorDefaultParams params(nullptr);
        cell.InHost([&] {
            each.set();
            current = cell.theta->getCurrentDriveParams();
            params = cell.theta->getMotorDefaultParams();
        });
        EXPECT_EQ(current.*each.field, each.stored);
        EXPECT_NEAR(params.*each.counts, each.expectedCounts, 1e-9);
    }
    // Without a container the value goes to the device as it is.
    cell.InHost([&] { cell.y->setSpeed(1000000.0); });
    // 1000000 um/s is 1000 um per millisecond, times 1.6384 gives 1638.4 and so 1638.
    EXPECT_EQ(cell.y->getMotorDefaultParams().Speed, 1638.0);
    // With no container the setter leaves the drive params untouched, so the field still has its
    // initial 0.
    EXPECT_EQ(cell.y->getCurrentDriveParams().speedopappunits, 0.0);
}

TEST(MotorParametersTest, ThetaKeepsBothBlocksBeyondTheTravelAndFollowsTheGear)
{
    MotorCell cell(false);
    struct Case
    {
        double ref;
        double second;
        double expectedRef;
        double expectedSecond;
    };
    // One block is kept within -23 to -11 and the other within 371 to 383. The smaller of the two
    // given values goes to the low side: 360 and -5 become 371 and -11. Equal values count as the
    // reference block being the high one, so 100 and 100 also give 371 and -11.
    const Case cases[] = {
        {-13.0, 373.0, -13.0, 373.0}, {-5.0, 360.0, -11.0, 371.0}, {-30.0, 390.0, -23.0, 383.0},
        {373.0, -13.0, 373.0, -13.0}, {360.0, -5.0, 371.0, -11.0}, {390.0, -30.0, 383.0, -23.0},
        {100.0, 100.0, 371.0, -11.0}, {-14.8, 371.2, -14.8, 371.2},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.ref) + "/" + std::to_string(each.second));
        // Starts from valid defaults so that only the two block values vary.
        DriveParams params = cell.theta->getDefaultDriveParams();
        params.refblocksetval = each.ref;
        params.scndblocksetval = each.second;
        DriveParams result;
        cell.InHost([&] {
            cell.theta->updateAndRangeCheckDriveParams(params);
            result = cell.theta->getCurrentDriveParams();
        });
        EXPECT_EQ(result.refblocksetval, each.expectedRef);
        EXPECT_EQ(result.scndblocksetval, each.expectedSecond);
    }
    struct Gear
    {
        double ratio;
        int32_t turnsense;
        int32_t countsOf10Degrees;
    };
    // At ratio 1, 10 degrees are 1820.4 counts. Ratio 50 gives 91022.2, and with negative sense
    // -91022.2 + 0.5 cut towards zero is -91021. A turn sense of 0 counts as negative. Ratio 0.1
    // is too small and is raised: 1638 matches 0.9.
    for (const Gear& each : {Gear{32.0, 1, 58254}, Gear{50.0, -1, -91021}, Gear{25.0, 0, -45510}, Gear{0.1, 1, 1638}})
    {
        SCOPED_TRACE(each.ratio);
        DriveParams params = cell.theta->getDefaultDriveParams();
        params.gearratio = each.ratio;
        params.turnsense = each.turnsense;
        int32_t counts = 0;
        cell.InHost([&] {
            cell.theta->updateAndRangeCheckDriveParams(params);
            counts = cell.theta->positionToCounts(10.0);
        });
        EXPECT_EQ(counts, each.countsOf10Degrees);
    }
}

TEST(MotorParametersTest, SpeedAndCurrentValuesAreValidWithinTheirRanges)
{
    MotorCell cell(false);
    struct Case
    {
        uint32_t value;
        bool speed;
        bool current;
    };
    // Valid speeds run from 1 to 2000 and valid currents from 1 to 3500. The cases sit on both
    // sides of each limit, and the limits are the same for the three axes.
    for (const Case& each : {Case{0, false, false}, Case{1, true, true}, Case{2000, true, true},
                             Case{2001, false, true}, Case{3500, false, true}, Case{3501, false, false},
                             Case{0xFFFFFFFF, false, false}})
    {
        SCOPED_TRACE(each.value);
        for (PelkoBLDCMotor* motor : cell.Motors())
        {
            EXPECT_EQ(motor->isValidSpeedValue(each.value), each.speed);
            EXPECT_EQ(motor->isValidCurrentValue(each.value), each.current);
        }
    }
}
