#include "PelkoSimulFPGA.h"

#include "FPGASimulDriver.h"
#include "InterruptController.h"
#include "OLStepperEncDrive.h"
#include "OLStepperEncMoveControl.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// The robot's motion hardware on the simulated FPGA's register file, ticked by the test on its own
// thread, with a running interrupt controller that counts the axis-pass interrupts.
namespace
{
using S = PelkoSimulFPGA;

int passInterrupts = 0;  // requests of source 18 (the test's thread ticks)
int countPass()
{
    ++passInterrupts;
    return 0;
}

// A stepper register block of the sampler: 32-bit registers four bytes apart.
struct StepperLayout
{
    static constexpr int32_t CONTROL = 0x00;
    static constexpr int32_t STEPS = 0x04;
    static constexpr int32_t ENCODER = 0x08;
    static constexpr int32_t MAX_SPEED = 0x14;
    static constexpr int32_t STATUS = 0x28;
};

std::unique_ptr<OLStepperEncDrive> MakeStepper(const char* name, uint32_t base, Rational stepsPerCount)
{
    using L = StepperLayout;
    return std::make_unique<OLStepperEncDrive>(
        name, base, L::CONTROL, true, L::STEPS, L::ENCODER, 0x0C, 0x10, L::MAX_SPEED, 0x18, 0x1C, 0x20, 0x24,
        L::STATUS, 0x2C, true, 0x34, 0x30, 0, 0x38, new OLStepperEncMoveControl(false, 0, 0), 10, 1000,
        stepsPerCount, false, 1.0, 0, 0, CyclicInt(INT32_MIN, INT32_MAX));
}

struct Axis
{
    const char* name;
    uint32_t motor;
    uint32_t controller;
    S::Limits limits;
};
const Axis THETA{"theta", S::THETA_MOTOR_BLOCK, S::THETA_CONTROLLER_BLOCK, S::thetaLimits()};
const Axis Y{"Y", S::Y_MOTOR_BLOCK, S::Y_CONTROLLER_BLOCK, S::yLimits()};
const Axis Z{"Z", S::Z_MOTOR_BLOCK, S::Z_CONTROLLER_BLOCK, S::zLimits()};

class PelkoSimulFPGATest : public ::testing::Test
{
protected:
    PelkoSimulFPGATest()
    {
        PelkoSimulFPGA::resetClassStateForTest();
        passInterrupts = 0;
        fpga.DriverInit();
        controller.init();
        (void)InterruptController::installHandler(0, &countPass, S::AXIS_PASS_INTERRUPT);
        // The first tick writes the initial image and runs no pass.
        simulation.tick();
    }

    int32_t Get(uint32_t address) { return static_cast<int32_t>(fpga.GetRegister32(address)); }
    void Set(uint32_t address, int32_t value) { fpga.SetRegister32(address, static_cast<uint32_t>(value)); }
    // Ticks until count more axis passes have run.
    void Passes(int count)
    {
        const int until = passInterrupts + count;
        while (passInterrupts < until)
            simulation.tick();
    }
    // The axis in position control at actual with target and speed.
    void Place(const Axis& axis, int32_t actual, int32_t target, uint32_t speed)
    {
        Set(axis.motor + S::ACTUAL, actual);
        Set(axis.motor + S::TARGET, target);
        Set(axis.motor + S::SPEED, static_cast<int32_t>(speed));
        Set(axis.controller + S::CONTROLLER_STATE, S::POSITION_CONTROL);
    }

    InterruptController controller;
    FPGASimulDriver fpga;
    PelkoSimulFPGA simulation;
};

TEST_F(PelkoSimulFPGATest, FourTicksOfFiveRunTheAxisPassEachWithOneInterrupt)
{
    PelkoSimulFPGA::resetClassStateForTest();
    passInterrupts = 0;
    std::vector<int> passTicks;
    for (int tick = 1; tick <= 10; ++tick)
    {
        const int32_t before = Get(Y.motor + S::ACTUAL);
        const int interruptsBefore = passInterrupts;
        simulation.tick();
        const bool moved = Get(Y.motor + S::ACTUAL) != before;
        EXPECT_EQ(moved ? 1 : 0, passInterrupts - interruptsBefore) << "tick " << tick;
        if (moved)
            passTicks.push_back(tick);
        // The first tick of the run wrote the initial image: Y in position control from then on.
        if (tick == 1)
            Place(Y, -1000, 0, 0);
    }
    EXPECT_EQ((std::vector<int>{2, 3, 4, 6, 7, 8, 9}), passTicks);
}

TEST_F(PelkoSimulFPGATest, OnePassMovesAnAxisByFourTimesTheScaledSpeedAtLeast21Counts)
{
    const struct
    {
        uint32_t speed;
        int32_t step;
    } cases[] = {{0, 21}, {1, 21}, {76, 21}, {77, 24}, {256, 80}, {1000, 312},
                 // The speed times 20 is taken in 32 bits before the shift.
                 {0x0CCCD000, 256}, {0xFFFFFFFF, 67108860}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.speed);
        EXPECT_EQ(each.step, PelkoSimulFPGA::stepSize(each.speed));
        for (const Axis* axis : {&THETA, &Y, &Z})
        {
            SCOPED_TRACE(axis->name);
            // From the middle of the travel, both ways.
            const int32_t middle = axis->limits.lower / 2;
            Place(*axis, middle, middle - 100000000, each.speed);
            Passes(1);
            const int32_t down = std::max(middle - each.step, axis->limits.lower);
            EXPECT_EQ(down, Get(axis->motor + S::ACTUAL));
            Place(*axis, middle, axis->limits.upper, each.speed);
            Passes(1);
            EXPECT_EQ(std::min(middle + each.step, axis->limits.upper), Get(axis->motor + S::ACTUAL));
        }
    }
}

TEST(PelkoSimulFPGARampTest, OnePassMovesTheCombinedRampBy80TicksOfItsSpeedAtLeast21Counts)
{
    // A move the board ramps in 144 ms (95 counts per 50 us tick over 273794 counts) takes 37 passes.
    const struct
    {
        uint32_t speed;
        int32_t step;
    } cases[] = {{0, 21}, {1, 80}, {95, 7600}, {26843545, 2147483600}, {26843546, INT32_MAX}, {0xFFFFFFFF, INT32_MAX}};
    for (const auto& each : cases)
        EXPECT_EQ(each.step, PelkoSimulFPGA::rampStepSize(each.speed)) << each.speed;
}

TEST_F(PelkoSimulFPGATest, TheTravelLimitIsTestedBeforeTheTarget)
{
    EXPECT_EQ(-3395128, THETA.limits.lower);
    EXPECT_EQ(118328, THETA.limits.upper);
    EXPECT_EQ(-529530, Y.limits.lower);
    EXPECT_EQ(0, Y.limits.upper);
    EXPECT_EQ(-267878, Z.limits.lower);
    EXPECT_EQ(13107, Z.limits.upper);
    const struct
    {
        const Axis* axis;
        int32_t actual;
        int32_t target;
        uint32_t speed;
        int passes;
        int32_t expected;
    } cases[] = {
        {&Y, -529000, -600000, 256, 20, -529530},   // beyond the lower limit: stands at it
        {&Y, -100, 5000, 256, 3, 0},                // beyond the upper limit
        {&Y, -529500, -529520, 1000, 1, -529520},   // a step past a target near the limit ends on it
        {&THETA, 118000, 118100, 1000, 1, 118100},
        {&Y, -529520, -529530, 0, 1, -529530},      // a target on the limit is reached
        {&THETA, 118300, 118400, 0, 5, 118328},
        {&THETA, -3395100, -4000000, 0, 5, -3395128},
        {&Z, 13100, 14000, 0, 2, 13107},
        {&Z, -267870, -300000, 0, 2, -267878},
        {&Z, 70, 80, 0, 1, 80},                     // 10 counts away at speed 0: reached in one pass
        {&Z, 70, 60, 0, 1, 60},
        // Outside its travel already: the first pass puts the axis on the limit it moves towards.
        {&Y, 500, 1000, 0, 1, 0},
        {&Y, -600000, -700000, 0, 1, -529530},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << each.axis->name << " " << each.actual << " -> " << each.target);
        Place(*each.axis, each.actual, each.target, each.speed);
        Passes(each.passes);
        EXPECT_EQ(each.expected, Get(each.axis->motor + S::ACTUAL));
        EXPECT_EQ(each.target, Get(each.axis->motor + S::TARGET));
    }
}

TEST_F(PelkoSimulFPGATest, AnAxisOutOfPositionControlAndOutOfTheRampHoldsItsPosition)
{
    for (const uint32_t state : {0x0u, 0x2u, 0xFu, 0x10u, 0x8000u, 0xFFFFFFF0u})
    {
        SCOPED_TRACE(state);
        Place(Y, -1000, -5000, 256);
        Set(Y.controller + S::CONTROLLER_STATE, static_cast<int32_t>(state));
        Passes(1);
        Set(Y.motor + S::TARGET, -300000);
        Passes(3);
        EXPECT_EQ(-1000, Get(Y.motor + S::ACTUAL));
    }
    // Only the low four bits count: 0x31 is position control.
    Place(Y, -1000, -5000, 256);
    Set(Y.controller + S::CONTROLLER_STATE, 0x31);
    Passes(1);
    EXPECT_EQ(-1080, Get(Y.motor + S::ACTUAL));
}

TEST_F(PelkoSimulFPGATest, InModeThirteenAnAxisFollowsItsRampEndNotItsTarget)
{
    const struct
    {
        uint32_t mode;
        bool follows;
    } modes[] = {{13, true}, {0x800D, true}, {0x1000D, true}, {12, false}, {0x2D, false}};
    for (const auto& each : modes)
    {
        SCOPED_TRACE(each.mode);
        // Y with its controller off and a ramp end 50 counts above it.
        Set(Y.motor + S::ACTUAL, -100);
        Set(Y.motor + S::TARGET, -100);
        Set(Y.motor + S::SPEED, 0);
        Set(Y.controller + S::CONTROLLER_STATE, 0);
        Set(Y.controller + S::RAMP_END, -50);
        Set(Y.controller + S::POSITION_ECHO_1, 7);
        Set(Y.controller + S::POSITION_ECHO_2, 7);
        Set(Y.motor + S::MODE, static_cast<int32_t>(each.mode));
        Passes(1);
        if (!each.follows)
        {
            EXPECT_EQ(-100, Get(Y.motor + S::ACTUAL));
            EXPECT_EQ(7, Get(Y.controller + S::POSITION_ECHO_1));
            continue;
        }
        for (uint32_t address : {Y.motor + S::ACTUAL, Y.motor + S::TARGET, Y.controller + S::POSITION_ECHO_2,
                                 Y.controller + S::POSITION_ECHO_1})
            EXPECT_EQ(-79, Get(address)) << std::hex << address;
        Passes(1);
        EXPECT_EQ(-58, Get(Y.motor + S::ACTUAL));
        Passes(1);
        EXPECT_EQ(-50, Get(Y.motor + S::ACTUAL));
        // Arrived: the position control would move it to its target, but the ramp holds it.
        Set(Y.controller + S::CONTROLLER_STATE, S::POSITION_CONTROL);
        Set(Y.motor + S::TARGET, -50000);
        Passes(2);
        EXPECT_EQ(-50, Get(Y.motor + S::ACTUAL));
        EXPECT_EQ(-50000, Get(Y.motor + S::TARGET));
    }
}

// A ramp end outside the travel leaves the axis at the limit, as its end of travel stops it.
TEST_F(PelkoSimulFPGATest, InModeThirteenAnAxisStopsAtItsTravelLimit)
{
    for (const Axis* axis : {&THETA, &Y, &Z})
    {
        for (const auto& [limit, beyond] : {std::pair{axis->limits.lower, axis->limits.lower - 1000},
                                            std::pair{axis->limits.upper, axis->limits.upper + 1000}})
        {
            SCOPED_TRACE(testing::Message() << axis->name << " to " << beyond);
            Set(axis->motor + S::ACTUAL, limit == axis->limits.upper ? limit - 30 : limit + 30);
            Set(axis->motor + S::SPEED, 256);
            Set(axis->controller + S::RAMP_END, beyond);
            Set(axis->motor + S::MODE, 13);
            Passes(3);
            for (uint32_t address : {axis->motor + S::ACTUAL, axis->motor + S::TARGET,
                                     axis->controller + S::POSITION_ECHO_2, axis->controller + S::POSITION_ECHO_1})
                EXPECT_EQ(limit, Get(address)) << std::hex << address;
        }
        Set(axis->motor + S::MODE, 0);
    }
}

TEST_F(PelkoSimulFPGATest, TheCombinedRampRunsToItsEndThenClearsItsRunningBitUnlessHeld)
{
    const struct
    {
        uint32_t control;
        int passes;
        int32_t position;
        uint32_t controlAfter;
    } cases[] = {
        {0x8000, 4, 84, 0x8000},   // 21 counts a pass at speed 0
        {0x8000, 5, 100, 0x0000},  // at the end: running bit cleared
        {0x8001, 9, 100, 0x0001},  // the other bits are kept
        {0xC000, 5, 0, 0xC000},    // held
        {0xA000, 5, 0, 0xA000},
        {0x0000, 5, 0, 0x0000},    // not running
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << each.control << " " << std::dec << each.passes);
        Set(S::CBR_POSITION, 0);
        Set(S::CBR_END, 100);
        Set(S::CBR_SPEED, 0);
        Set(S::CBR_CONTROL, static_cast<int32_t>(each.control));
        Passes(each.passes);
        EXPECT_EQ(each.position, Get(S::CBR_POSITION));
        EXPECT_EQ(each.controlAfter, fpga.GetRegister32(S::CBR_CONTROL));
    }
    // Across the whole 32-bit range in one pass of the largest step, without wrapping.
    Set(S::CBR_POSITION, INT32_MIN);
    Set(S::CBR_END, INT32_MAX);
    Set(S::CBR_SPEED, -1);
    Set(S::CBR_CONTROL, 0x8000);
    Passes(1);
    EXPECT_EQ(-1, Get(S::CBR_POSITION));
    // Downwards at the ramp speed's step (counts per 50 us tick, 4 ms a pass), and an end equal to the
    // position leaves the bit alone.
    Set(S::CBR_POSITION, 1000);
    Set(S::CBR_END, 0);
    Set(S::CBR_SPEED, 1);
    Set(S::CBR_CONTROL, 0x8000);
    Passes(1);
    EXPECT_EQ(920, Get(S::CBR_POSITION));
    Set(S::CBR_END, 920);
    Passes(2);
    EXPECT_EQ(0x8000u, fpga.GetRegister32(S::CBR_CONTROL));
}

TEST_F(PelkoSimulFPGATest, TheFirstTickWritesTheInitialImage)
{
    PelkoSimulFPGA::resetClassStateForTest();
    const std::vector<std::pair<uint32_t, int32_t>> image = {
        {0x40000600, 0},       {0x40000190, 0},       {0x400001B8, 0},       {0x40000590, 0},
        {0x40000584, 0},       {0x40000150, 0},       {0x40000178, -264765}, {0x40000490, -264765},
        {0x40000484, -264765}, {0x40000110, 0},       {0x40000138, 70},      {0x40000390, 70},
        {0x40000384, 70},      {0x40020908, 0},       {0x4002090C, 0},       {0x40020904, 0},
        {0x40020914, 0},       {0x40020900, 0},       {0x40020940, 0},       {0x40020944, 0x8000},
        {0x40020B04, 0},       {0x40020B0C, 0},       {0x40020B14, 0},       {0x40020B00, 0},
        {0x40020808, 0},       {0x4002080C, 0},       {0x40020804, 0},       {0x40020814, 0},
        {0x40020800, 0}};
    for (const auto& [address, value] : image)
        Set(address, 0x5A5A5A5A);
    Set(0x40000204, 0x5A5A5A5A);
    simulation.tick();
    for (const auto& [address, value] : image)
        EXPECT_EQ(value, Get(address)) << std::hex << address;
    // 0xA314 in the 16-bit register; its neighbour keeps its value.
    EXPECT_EQ(0xA314u, fpga.GetRegister16(0x40000206));
    EXPECT_EQ(0x5A5Au, fpga.GetRegister16(0x40000204));

    // Written once per run: a later tick leaves what the firmware wrote.
    Set(0x40000490, -5);
    Set(0x40000150, 0);
    simulation.tick();
    EXPECT_EQ(-5, Get(0x40000490));
}

TEST_F(PelkoSimulFPGATest, ASecondInstancePanicsAndIsNotTheInstance)
{
    EXPECT_EQ(&simulation, PelkoSimulFPGA::instance());
    {
        PanicRecorder panics;
        PelkoSimulFPGA second;
        EXPECT_EQ(std::vector<std::string>{"VxSamplerSimulFPGA"}, panics.Texts());
        EXPECT_EQ(&simulation, PelkoSimulFPGA::instance());
    }
    EXPECT_EQ(&simulation, PelkoSimulFPGA::instance());
}

class PelkoSimulFPGASteppersTest : public PelkoSimulFPGATest
{
protected:
    void StartMove(OLStepperEncDrive& drive, int32_t target, uint32_t maxSpeed)
    {
        drive.setTargetPos(target);
        drive.writeMaxSpeed(maxSpeed);
        drive.modifyControl(0, OLStepperMotorDrive::CTRL_RUN);
    }
};

TEST_F(PelkoSimulFPGASteppersTest, TheValveMotorAndPrecisionPumpStepWithEncoderAndTheHighFlowPumpWithout)
{
    // Not registered yet: skipped, and found once they are.
    simulation.tick();
    auto valve = MakeStepper(S::INJECTION_VALVE_MOTOR, 0x40020800, Rational(2));
    auto precision = MakeStepper(S::PRECISION_PUMP, 0x40020900, Rational(2));
    auto highFlow = MakeStepper(S::HIGH_FLOW_PUMP, 0x40020B00, Rational(2));
    // 1000 steps per second: 4 steps a tick.
    for (OLStepperEncDrive* drive : {valve.get(), precision.get(), highFlow.get()})
    {
        drive->writeEncoder(77);
        StartMove(*drive, 40, 1000);
    }
    for (int tick = 0; tick < 3; ++tick)
        simulation.tick();
    for (OLStepperEncDrive* drive : {valve.get(), precision.get(), highFlow.get()})
        EXPECT_EQ(12, drive->readSteps()) << drive->getName();
    EXPECT_EQ(6, valve->readEncoder());
    EXPECT_EQ(6, precision->readEncoder());
    EXPECT_EQ(6, Get(S::PUMP_ANGLE));
    EXPECT_EQ(77, highFlow->readEncoder());
    for (int tick = 0; tick < 7; ++tick)
        simulation.tick();
    for (OLStepperEncDrive* drive : {valve.get(), precision.get(), highFlow.get()})
    {
        EXPECT_EQ(40, drive->readSteps()) << drive->getName();
        EXPECT_EQ(0u, drive->readControl() & OLStepperMotorDrive::CTRL_RUN) << drive->getName();
    }
    EXPECT_EQ(20, precision->readEncoder());
    // The index is seen on the two with encoder emulation, not on the high-flow pump.
    EXPECT_EQ(0x8001u, valve->readStatus());
    EXPECT_EQ(0x8001u, precision->readStatus());
    EXPECT_EQ(0u, highFlow->readStatus());
}

TEST_F(PelkoSimulFPGASteppersTest, ThePrecisionPumpAngleFoldsItsEncoderCountOntoOneRevolution)
{
    auto precision = MakeStepper(S::PRECISION_PUMP, 0x40020900, Rational(1));
    const struct
    {
        int32_t encoder;
        int32_t angle;
    } cases[] = {{0, 0}, {1999, 1999}, {2000, -2000}, {4001, 1}, {-2000, -2000}, {-2001, 1999}, {-8000, 0}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.encoder);
        precision->writeEncoder(each.encoder);
        simulation.tick();
        EXPECT_EQ(each.angle, Get(S::PUMP_ANGLE));
    }
}

TEST_F(PelkoSimulFPGASteppersTest, TheIndexCounterCountsEachClearedIndexSeenBitAndStopsAt255)
{
    auto valve = MakeStepper(S::INJECTION_VALVE_MOTOR, 0x40020800, Rational(1));
    simulation.tick();
    EXPECT_EQ(0x8001u, valve->readStatus());
    // Seen and not cleared: nothing more is counted.
    simulation.tick();
    EXPECT_EQ(0x8001u, valve->readStatus());
    for (uint32_t expected = 2; expected <= 300; ++expected)
    {
        valve->modifyStatus(0x8000, 0);
        simulation.tick();
        ASSERT_EQ(0x8000u | std::min(expected, 255u), valve->readStatus()) << expected;
    }
    // The bits above the index-seen bit are the firmware's.
    valve->writeStatus(0x00010010);
    simulation.tick();
    EXPECT_EQ(0x00018011u, valve->readStatus());
}
TEST_F(PelkoSimulFPGASteppersTest, ADriveThatGoesIsNotSteppedAndTheDriveMadeAgainIs)
{
    // A stop and start of the cores in one run: the drives go and come again, here on another block.
    auto first = MakeStepper(S::INJECTION_VALVE_MOTOR, 0x40020800, Rational(1));
    StartMove(*first, 40, 1000);
    simulation.tick();
    EXPECT_EQ(4, first->readSteps());
    first.reset();
    Set(0x40020800 + StepperLayout::STEPS, 0);
    simulation.tick();
    EXPECT_EQ(0, Get(0x40020800 + StepperLayout::STEPS)) << "the drive that went is stepped no more";
    auto again = MakeStepper(S::INJECTION_VALVE_MOTOR, 0x40020C00, Rational(1));
    StartMove(*again, 40, 1000);
    simulation.tick();
    EXPECT_EQ(4, again->readSteps());
    EXPECT_EQ(0, Get(0x40020800 + StepperLayout::STEPS));
}
}  // namespace
