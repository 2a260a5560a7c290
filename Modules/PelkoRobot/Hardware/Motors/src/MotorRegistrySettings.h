#pragma once

#include <cstdint>

class BLDCMotorOpSeqDev;
class CARegEntry;

// The settings entries a linear axis of the robot takes its motion parameters from: speeds in mm/s,
// acceleration in mm/s^2, current in mA. Read and written on the thread of the motor's host process.
struct MotorRegistrySettings
{
    CARegEntry& speed;
    CARegEntry& speedInit;
    CARegEntry& accel;
    CARegEntry& current;

    // The current, both speeds and the acceleration of the entries to the motor (mm to um).
    void applyTo(BLDCMotorOpSeqDev& motor) const;
    // The speed (mm/s) or the current (mA) stored in its entry and applied to the motor.
    void changeSpeed(BLDCMotorOpSeqDev& motor, int32_t speed) const;
    void changeCurrent(BLDCMotorOpSeqDev& motor, int32_t current) const;
    static int32_t readInt(const CARegEntry& entry);
    // Stores the value as an int in the entry; the registry writes it to its file.
    static void store(CARegEntry& entry, int32_t value);
};
