#pragma once

#include "CyclicInt.h"
#include "Rational.h"

#include <cstdint>

class OLStepperMoveControl;

// How a stepper axis is built: the motor id, the drive's register block and settings, the device's
// defaults.
struct OLStepperMotorConfig
{
    // The register layout of the FPGA's stepper drive block: the offsets from its base.
    struct DriveBlock
    {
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
        static constexpr int32_t FURTHER_1 = 0x34;
        static constexpr int32_t FURTHER_2 = 0x38;
        // The encoder offset of a drive without its encoder.
        static constexpr int32_t NO_ENCODER = -1;
    };

    // The defaults and limits of a drive; speeds in counts per second.
    struct Defaults
    {
        int32_t speed;
        int32_t current;
        int32_t holdCurrent;
        int32_t accel;
        int32_t minSpeed;
        int32_t maxSpeed;
    };

    // A drive in the stepper drive block at base, its positions and registers 32 bits wide, with or
    // without its encoder, moved by control (owned by the drive from construction on), with the defaults;
    // the rest is neutral: one step a count over the whole range of counts, no acceleration divider, no
    // inverted direction, speed scale 1, no slow approach.
    static OLStepperMotorConfig inDriveBlock(int32_t motorId, const char* name, uint32_t base, bool withEncoder,
                                             OLStepperMoveControl* control, const Defaults& defaults);

    int32_t motorId;
    const char* name;
    uint32_t baseAddress;
    int32_t controlOffset;
    bool pos32;
    int32_t stepOffset;
    int32_t encoderOffset;
    int32_t targetOffset;
    int32_t decelOffset;
    int32_t maxSpeedOffset;
    int32_t startSpeedOffset;
    int32_t accelOffset;
    int32_t modeOffset;
    int32_t accelDivOffset;
    int32_t statusOffset;
    int32_t blockLimitOffset;
    bool regs32;
    int32_t furtherOffset1;
    int32_t currentOffset;
    int32_t ignored;
    int32_t furtherOffset2;
    // Owned by the drive from construction on.
    OLStepperMoveControl* moveControl;
    int32_t defSpeedCnts;
    int32_t defCurrent;
    int32_t defHoldCurr;
    int32_t defAccel;
    int32_t accelSpeedDiv;
    int32_t minSpeed;
    int32_t maxSpeed;
    Rational stepsPerCount;
    int32_t invertDirection;
    double speedScale;
    int32_t slowApproachSteps;
    CyclicInt range;
};
