#pragma once

#include <atomic>
#include <cstdint>

class BLDCCombinedRampMoveOpSeqDev;
class DeviceZAxis;
class ThetaMotor;
class YAxisMotor;
class ZAxisMotor;

// The one record through which robot code reaches the axis motors and the robot's devices, and learns
// which modules are fitted. Made zeroed on first use by any thread and kept until exit; it points at the
// motors and devices without owning them (the robot module object owns them). The module objects set
// it while the program starts; readers then use it on their own threads.
class RobotMotorRegistry
{
public:
    static RobotMotorRegistry& instance();

    void setMotors(YAxisMotor* y, ThetaMotor* theta, ZAxisMotor* z);
    // Axis 0 gives the Z motor, 1 the Y motor, 2 the theta motor; any other axis answers false and leaves
    // out as it was. Motor is the caller's view of the three (their common motor base), which the caller
    // knows and this record does not.
    template <class Motor>
    bool motorForAxis(int32_t axis, Motor*& out) const
    {
        switch (axis)
        {
        case 0:
            out = zMotor;
            return true;
        case 1:
            out = yMotor;
            return true;
        case 2:
            out = thetaMotor;
            return true;
        default:
            return false;
        }
    }

    YAxisMotor* yMotor = nullptr;
    ThetaMotor* thetaMotor = nullptr;
    ZAxisMotor* zMotor = nullptr;
    DeviceZAxis* zAxisDevice = nullptr;
    BLDCCombinedRampMoveOpSeqDev* rampMoveDevice = nullptr;
    // Set by the sampler main on its construction thread, read by the robot's.
    std::atomic<uint8_t> samplerPresent{0};
    uint8_t robotPresent = 0;

private:
    RobotMotorRegistry() = default;
};
