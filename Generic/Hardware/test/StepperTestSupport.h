#pragma once

#include "OLStepperEncDrive.h"
#include "OLStepperMotorOpSeqDev.h"
#include "TestFpga.h"

#include <memory>

// The register block of a test axis: the FPGA's stepper drive block, 32-bit registers from base.
struct StepperRegisters : OLStepperMotorConfig::DriveBlock
{
    static constexpr uint32_t BASE = 0x40020400;
};

// What a test axis is built with; speeds in counts per second.
struct StepperAxisSetup
{
    const char* name = "TestAxis";
    uint32_t base = StepperRegisters::BASE;
    bool withEncoder = true;
    bool withStatus = true;
    Rational stepsPerCount{1};
    int32_t minSpeed = 10;
    int32_t maxSpeed = 1000;
    double speedScale = 1.0;
    int32_t slowApproachSteps = 0;
    int32_t accelSpeedDiv = 0;
    CyclicInt range{INT32_MIN, INT32_MAX};
};

// A stepper drive over the simulated FPGA's register memory, 32-bit layout.
inline std::unique_ptr<OLStepperEncDrive> MakeStepperDrive(const StepperAxisSetup& setup,
                                                           OLStepperMoveControl* defaultControl)
{
    using R = StepperRegisters;
    return std::make_unique<OLStepperEncDrive>(
        setup.name, setup.base, R::CONTROL, true, R::STEPS, setup.withEncoder ? R::ENCODER : R::NO_ENCODER, R::TARGET,
        R::DECEL, R::MAX_SPEED, R::START_SPEED, R::ACCEL, R::MODE, R::ACCEL_DIV, setup.withStatus ? R::STATUS : -1,
        R::BLOCK_LIMIT, true, R::FURTHER_1, R::CURRENT, 0, R::FURTHER_2, defaultControl, setup.minSpeed, setup.maxSpeed,
        setup.stepsPerCount, false, setup.speedScale, setup.slowApproachSteps, setup.accelSpeedDiv, setup.range);
}

// The hold current of the test axis devices.
constexpr int32_t STEPPER_HOLD_CURRENT = 3;

// A stepper axis device over a test register block (32-bit layout): speed 200, current 20, acceleration 10,
// speeds 10 to 1000 counts per second. The device owns control from construction on.
inline OLStepperMotorConfig StepperDeviceConfig(int32_t motorId, const char* name, uint32_t base, bool withEncoder,
                                                Rational stepsPerCount, OLStepperMoveControl* control)
{
    OLStepperMotorConfig config = OLStepperMotorConfig::inDriveBlock(motorId, name, base, withEncoder, control,
                                                                     {200, 20, STEPPER_HOLD_CURRENT, 10, 10, 1000});
    config.stepsPerCount = stepsPerCount;
    return config;
}
