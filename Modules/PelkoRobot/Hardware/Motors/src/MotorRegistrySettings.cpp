/*
 * Carries motion settings from registry entries to a motor, and changes from a caller to both,
 * turning mm into um on the way to the motor.
 */
#include "MotorRegistrySettings.h"

#include "BLDCMotorOpSeqDev.h"
#include "CARegEntry.h"
#include "CARegUpdateJob.h"

void MotorRegistrySettings::applyTo(BLDCMotorOpSeqDev& motor) const
{
    motor.setCurrent(readInt(current));
    // Read as a double, so a fraction survives: 0.5 mm/s becomes 500 um/s.
    motor.setSpeed(speed.Get().GetDouble() * 1000.0);
    motor.setSpeedInit(speedInit.Get().GetDouble() * 1000.0);
    motor.setAcc(accel.Get().GetDouble() * 1000.0);
}

void MotorRegistrySettings::changeSpeed(BLDCMotorOpSeqDev& motor, int32_t value) const
{
    store(speed, value);
    // The entry keeps mm/s and the motor gets um/s: 300 is stored, 300000.0 is applied.
    motor.setSpeed(value * 1000.0);
}

void MotorRegistrySettings::changeCurrent(BLDCMotorOpSeqDev& motor, int32_t value) const
{
    store(current, value);
    motor.setCurrent(value);
}

int32_t MotorRegistrySettings::readInt(const CARegEntry& entry)
{
    return entry.Get().GetInt();
}

void MotorRegistrySettings::store(CARegEntry& entry, int32_t value)
{
    CARegUpdateJob job;
    job.Set(entry, CAVariant(value));
}
