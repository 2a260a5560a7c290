#pragma once

#include "OLStepperEncDrive.h"
#include "OLStepperMotorOpSeqDev.h"
#include "TestFpga.h"

#include <memory>

// The register block of a test axis: 32-bit registers from base, four bytes apart.
struct StepperRegisters
{
    static constexpr uint32_t BASE = 0x40020400;
    static constexpr int32_t CONTROL = 0x00;
    static constexpr int32_t STEPS = 0x04;
    static constexpr int32_t ENCODER = 0x08;
    static constexpr int32_t TARGET = 0x0C;
    static constexpr int32_t DECEL = 0x10;
    static constexpr int32_t MAX_SPEED = 0x14;
    static constexpr int32_t START_SPEED = 0x18;
    static constexpr int32_t ACCEL = 0x1C;
    static constexpr int32_t MODE = 0x20;
    static constexpr int32_t ACCEL_DIV = 0x24;
    static constexpr int32_t STATUS = 0x28;
    static constexpr int32_t BLOCK_LIMIT = 0x2C;
    static constexpr int32_t CURRENT = 0x30;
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
        setup.name, setup.base, R::CONTROL, true, R::STEPS, setup.withEncoder ? R::ENCODER : -1, R::TARGET, R::DECEL,
        R::MAX_SPEED, R::START_SPEED, R::ACCEL, R::MODE, R::ACCEL_DIV, setup.withStatus ? R::STATUS : -1,
        R::BLOCK_LIMIT, true, 0x34, R::CURRENT, 0, 0x38, defaultControl, setup.minSpeed, setup.maxSpeed,
        setup.stepsPerCount, false, setup.speedScale, setup.slowApproachSteps, setup.accelSpeedDiv, setup.range);
}

// The hold current of the test axis devices.
constexpr int32_t STEPPER_HOLD_CURRENT = 3;

// A stepper axis device over a test register block (32-bit layout): speed 200, current 20, acceleration 10,
// speeds 10 to 1000 counts per second. The device owns control from construction on.
inline OLStepperMotorConfig StepperDeviceConfig(int32_t motorId, const char* name, uint32_t base, bool withEncoder,
                                                Rational stepsPerCount, OLStepperMoveControl* control)
{
    using R = StepperRegisters;
    return OLStepperMotorConfig{motorId,
                                name,
                                base,
                                R::CONTROL,
                                true,
                                R::STEPS,
                                withEncoder ? R::ENCODER : -1,
                                R::TARGET,
                                R::DECEL,
                                R::MAX_SPEED,
                                R::START_SPEED,
                                R::ACCEL,
                                R::MODE,
                                R::ACCEL_DIV,
                                R::STATUS,
                                R::BLOCK_LIMIT,
                                true,
                                0x34,
                                R::CURRENT,
                                0,
                                0x38,
                                control,
                                200,
                                20,
                                STEPPER_HOLD_CURRENT,
                                10,
                                0,
                                10,
                                1000,
                                stepsPerCount,
                                0,
                                1.0,
                                0,
                                CyclicInt(INT32_MIN, INT32_MAX)};
}
