#pragma once

#include "BLDCMotorDrive.h"
#include "BLDCMotorTag.h"
#include "FPGADriver.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

// The register blocks of test axis i (from 0): a motor block and a controller block per axis in the
// 32-bit area, with the controller-block words the robot axes use.
struct BLDCAxisRegisters
{
    static constexpr uint32_t MOTOR_BASE = 0x40021000;
    static constexpr uint32_t CONTROLLER_BASE = 0x40022000;
    static constexpr uint32_t AXIS_STRIDE = 0x100;
    static constexpr uint32_t CONTROL = 0;
    static constexpr uint32_t ENCODER = 8;

    static uint32_t motorBase(int axis) { return MOTOR_BASE + AXIS_STRIDE * static_cast<uint32_t>(axis); }
    static uint32_t controllerBase(int axis) { return CONTROLLER_BASE + AXIS_STRIDE * static_cast<uint32_t>(axis); }
};

// A drive of test axis i with the robot axes' controller-block words (encoder kind 3).
inline std::unique_ptr<BLDCMotorDrive> MakeBLDCDrive(const char* name, int axis, BLDCMotorTag* tag, double tickMs)
{
    using R = BLDCAxisRegisters;
    return std::make_unique<BLDCMotorDrive>(name, R::motorBase(axis), R::controllerBase(axis), tag, tickMs, R::CONTROL,
                                            40, 44, 1, 52, 56, 3, R::ENCODER, 12, 16);
}

// Plays the motor of a test axis on its register block, since this host has no motor: each tick, in
// POSITION mode, the actual position moves toward the commanded target by at most the commanded speed
// limit times the tick length; held, it stays where it is, like a blocked axis. The actual position is
// the responder's raw count plus the drive's calibration word, as on the real register block.
//
// tick runs on one thread at a time (the test's, or the acquisition tick's); hold and the index flag may
// be changed from any thread.
class BLDCRegisterResponder
{
public:
    BLDCRegisterResponder(FPGADriver& fpga, uint32_t motorBase, uint32_t controllerBase, double tickMs)
        : fpga(fpga), motorBase(motorBase), controllerBase(controllerBase), tickMs(tickMs)
    {
    }

    void hold(bool held) { this->held = held; }
    void setIndexFound(bool found)
    {
        const uint32_t address = controllerBase + BLDCAxisRegisters::ENCODER;
        if (found)
            fpga.OrToRegister32(address, BLDCMotorDrive::ENCODER_INDEX_FOUND);
        else
            fpga.AndToRegister32(address, ~BLDCMotorDrive::ENCODER_INDEX_FOUND);
    }
    // Puts the axis at this actual position.
    void setPosition(int32_t actual)
    {
        raw = actual - calibration();
        write(actual);
    }

    void tick()
    {
        int32_t actual = raw + calibration();
        const uint32_t mode = fpga.GetRegister32(motorBase + BLDCMotorDrive::OFFSET_MODE) & 0x7FFF;
        if (mode == BLDCMotorDrive::POSITION && !held)
        {
            const int32_t target =
                static_cast<int32_t>(fpga.GetRegister32(motorBase + BLDCMotorDrive::OFFSET_TARGET_POSITION));
            const double speed = registerToSpeed(fpga.GetRegister32(motorBase + BLDCMotorDrive::OFFSET_SPD_LIMIT));
            const int64_t step = std::llround(speed * tickMs);
            const int64_t distance = static_cast<int64_t>(target) - actual;
            actual += static_cast<int32_t>(std::llabs(distance) <= step ? distance : (distance > 0 ? step : -step));
            raw = actual - calibration();
        }
        write(actual);
    }

private:
    int32_t calibration() const
    {
        return static_cast<int32_t>(fpga.GetRegister32(motorBase + BLDCMotorDrive::OFFSET_CALIBRATION));
    }
    void write(int32_t actual)
    {
        fpga.SetRegister32(motorBase + BLDCMotorDrive::OFFSET_ACTUAL_POSITION, static_cast<uint32_t>(actual));
    }

    FPGADriver& fpga;
    const uint32_t motorBase;
    const uint32_t controllerBase;
    const double tickMs;
    std::atomic<bool> held{false};
    int32_t raw = 0;
};
