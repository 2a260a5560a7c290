#pragma once

#include "CyclicInt.h"
#include "NamedStepperDrives.h"

#include <cstdint>

class FPGADriver;
class OLStepperEncDrive;

// The motion hardware of this module on the simulated FPGA: the robot's brushless-DC axes Z, Y and
// theta move their actual-position registers towards their targets at the rate of their speed
// registers and stop at a travel limit, the combined-ramp unit advances its ramp and the axes taking
// part in it (inside their travel as well), and the sampler's three steppers (injection valve, precision and high-flow pump) step
// with their encoders and see their encoder index. There is no physics: nothing ever blocks.
//
// One instance per program, made by the static core's simulated FPGA before the cores start; a second
// one panics "VxSamplerSimulFPGA" and is not the instance. tick runs on the simulated FPGA's timer
// thread while the drives read and write the same registers from their processes: every register
// access is one access of the FPGA driver, and every bit the step changes in a register the firmware
// also writes is changed with one indivisible modify of the register.
class PelkoSimulFPGA
{
public:
    // Register blocks of the axes: motor block and controller block.
    static constexpr uint32_t Z_MOTOR_BLOCK = 0x40000300;
    static constexpr uint32_t Z_CONTROLLER_BLOCK = 0x40000110;
    static constexpr uint32_t Y_MOTOR_BLOCK = 0x40000400;
    static constexpr uint32_t Y_CONTROLLER_BLOCK = 0x40000150;
    static constexpr uint32_t THETA_MOTOR_BLOCK = 0x40000500;
    static constexpr uint32_t THETA_CONTROLLER_BLOCK = 0x40000190;
    // Offsets in a motor block.
    static constexpr uint32_t MODE = 0x18;
    static constexpr uint32_t SPEED = 0x3C;
    static constexpr uint32_t TARGET = 0x84;
    static constexpr uint32_t ACTUAL = 0x90;
    // Offsets in a controller block.
    static constexpr uint32_t CONTROLLER_STATE = 0x00;
    static constexpr uint32_t POSITION_ECHO_1 = 0x28;
    static constexpr uint32_t POSITION_ECHO_2 = 0x2C;
    static constexpr uint32_t RAMP_END = 0x38;
    // The combined-ramp unit.
    static constexpr uint32_t CBR_CONTROL = 0x40000600;
    static constexpr uint32_t CBR_SPEED = 0x40000608;
    static constexpr uint32_t CBR_END = 0x4000060C;
    static constexpr uint32_t CBR_POSITION = 0x40000610;
    static constexpr uint32_t CBR_RUNNING = 0x8000;
    static constexpr uint32_t CBR_HOLD_1 = 0x4000;
    static constexpr uint32_t CBR_HOLD_2 = 0x2000;
    // The low 15 bits of an axis's mode while it follows the combined ramp.
    static constexpr uint32_t MODE_COMBINED_RAMP = 13;
    // The low 4 bits of a controller state in position control.
    static constexpr uint32_t POSITION_CONTROL = 1;
    // The precision pump's angle on one revolution and its status.
    static constexpr uint32_t PUMP_ANGLE = 0x40020940;
    static constexpr uint32_t PUMP_ANGLE_STATUS = 0x40020944;
    // The interrupt source requested once per axis pass.
    static constexpr uint32_t AXIS_PASS_INTERRUPT = 18;
    // The stepper drives' registered names.
    static constexpr const char* INJECTION_VALVE_MOTOR = "InjVlvMotor";
    static constexpr const char* PRECISION_PUMP = "METERING_PREC_PERI-PUMP";
    static constexpr const char* HIGH_FLOW_PUMP = "METERING_HIGHFLOW_PERI-PUMP";

    PelkoSimulFPGA();
    virtual ~PelkoSimulFPGA();
    PelkoSimulFPGA(const PelkoSimulFPGA&) = delete;
    PelkoSimulFPGA& operator=(const PelkoSimulFPGA&) = delete;

    // One tick of the simulation: the initial register image at the first tick of the program, the
    // axis pass on four ticks of five, then the steppers. Runs on the simulated FPGA's timer thread.
    virtual void tick();

    // The one instance, null when there is none.
    static PelkoSimulFPGA* instance();
    // The travel limits of each axis (counts), as the first tick computes them.
    struct Limits
    {
        int32_t lower;
        int32_t upper;
    };
    static Limits thetaLimits();
    static Limits yLimits();
    static Limits zLimits();
    // The counts one axis pass moves an axis with the speed register value speed: the travel of 4 ms
    // at the register's counts per ms (times 12.8).
    static int32_t stepSize(uint32_t speed);
    // The counts one pass moves the combined ramp with the ramp speed register value speed: the travel of
    // 4 ms at the register's counts per 50 us ramp tick, as for the axes.
    static int32_t rampStepSize(uint32_t speed);

    // Forgets that the initial image was written and restarts the tick divider, so that each test's
    // instance begins as the program's first does. Tests only.
    static void resetClassStateForTest();

private:
    void initialise();
    void writeInitialImage();
    void stepCombinedRamp();
    // Whether the axis follows the combined ramp (then it has moved towards its ramp end, inside its
    // travel).
    bool followCombinedRamp(uint32_t motorBlock, uint32_t controllerBlock, int32_t lower, int32_t upper);
    void stepAxis(uint32_t motorBlock, uint32_t controllerBlock, int32_t lower, int32_t upper);
    void stepStepper(OLStepperEncDrive& drive);

    FPGADriver* fpga = nullptr;
    // The steppers by their registered names, in the order each tick steps them.
    NamedStepperDrives steppers{INJECTION_VALVE_MOTOR, PRECISION_PUMP, HIGH_FLOW_PUMP};
    CyclicInt pumpAngle{-2000, 1999, -2000};
    int32_t thetaLower = 0;
    int32_t thetaUpper = 0;
    int32_t yUpper = 0;
    int32_t yLower = 0;
    int32_t zLower = 0;
    int32_t zUpper = 0;
};
