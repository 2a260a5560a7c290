#pragma once

#include "BLDCMotorDrive.h"
#include "BLDCMotorTag.h"
#include "FPGADriver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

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
    bool isHeld() const { return held; }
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

    // The commanded drive mode.
    uint32_t mode() const { return fpga.GetRegister32(motorBase + BLDCMotorDrive::OFFSET_MODE) & 0x7FFF; }
    uint32_t getControllerBase() const { return controllerBase; }

    void tick()
    {
        int32_t actual = raw + calibration();
        if (mode() == BLDCMotorDrive::POSITION && !held)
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

// The combined-ramp registers of the robot.
struct BLDCRampRegisters
{
    static constexpr uint32_t CONTROL = 0x40000600;
    static constexpr uint32_t DIVIDER = 0x40000604;
    static constexpr uint32_t SPEED = 0x40000608;
    static constexpr uint32_t END = 0x4000060C;
    static constexpr uint32_t POSITION = 0x40000610;
    static constexpr double RAMP_TICK_S = 0.00005;
    static constexpr uint32_t CRM_START_OFFSET = 52;
    static constexpr uint32_t CRM_END_OFFSET = 56;
};

// Plays the FPGA's ramp generator over the combined-ramp registers: once started (bit 15 set, bits 13
// and 14 clear) the ramp position advances by up to the speed value per ramp tick, speeding up and
// slowing down by one count per tick every divider ramp ticks, until it reaches the ramp end, where bit
// 15 is cleared. Every axis in RUN mode that is not held is put at its share of the ramp between its
// combined-ramp start and end registers. One control tick covers its share of ramp ticks; tick runs
// after the axes' own responders, on one thread at a time.
class BLDCRampResponder
{
public:
    BLDCRampResponder(FPGADriver& fpga, std::vector<BLDCRegisterResponder*> axes, double controlTickMs)
        : fpga(fpga), axes(std::move(axes)),
          rampTicksPerTick(static_cast<int>(std::lround(controlTickMs / 1000.0 / BLDCRampRegisters::RAMP_TICK_S)))
    {
    }

    void tick()
    {
        using R = BLDCRampRegisters;
        const uint32_t control = fpga.GetRegister32(R::CONTROL);
        if ((control & 0x8000) == 0 || (control & 0x6000) != 0)
        {
            running = false;
            return;
        }
        const double end = static_cast<int32_t>(fpga.GetRegister32(R::END));
        if (!running)
        {
            running = true;
            position = 0.0;
            speed = 0.0;
        }
        const double top = static_cast<int32_t>(fpga.GetRegister32(R::SPEED));
        const double step = 1.0 / std::max<uint32_t>(1, fpga.GetRegister32(R::DIVIDER));
        for (int i = 0; i < rampTicksPerTick && position < end; ++i)
        {
            // Slows down when the rest of the ramp is just enough to stop in.
            const bool braking = (end - position) <= speed * speed / (2.0 * step);
            speed = braking ? std::max(step, speed - step) : std::min(top, speed + step);
            position = std::min(end, position + speed);
        }
        fpga.SetRegister32(R::POSITION, static_cast<uint32_t>(static_cast<int32_t>(std::lround(position))));
        for (BLDCRegisterResponder* axis : axes)
        {
            if (axis->mode() != BLDCMotorDrive::RUN || axis->isHeld())
                continue;
            const double start = static_cast<int32_t>(fpga.GetRegister32(axis->getControllerBase() + R::CRM_START_OFFSET));
            const double stop = static_cast<int32_t>(fpga.GetRegister32(axis->getControllerBase() + R::CRM_END_OFFSET));
            axis->setPosition(static_cast<int32_t>(std::lround(start + (stop - start) * position / end)));
        }
        if (position >= end)
        {
            fpga.AndToRegister32(R::CONTROL, ~0x8000u);
            running = false;
        }
    }

private:
    FPGADriver& fpga;
    const std::vector<BLDCRegisterResponder*> axes;
    const int rampTicksPerTick;
    bool running = false;
    double position = 0.0;
    double speed = 0.0;
};
