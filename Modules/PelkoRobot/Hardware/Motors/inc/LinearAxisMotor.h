#pragma once

#include "PelkoBLDCMotor.h"

class TraceScope;
struct MotorRegistrySettings;

// What the robot's linear axes (Y and Z) share: positions in um, speeds and accelerations in um/s and
// um/s^2 at the axis's counts per um, and the motion parameters of their settings entries, applied at
// construction and again at every activation by the motor tag; the speed and current settings may be
// changed at run time and persist. How positions map to counts is the axis's own. Threads: as the
// generic axis device.
class LinearAxisMotor : public PelkoBLDCMotor
{
public:
    void onTagEvent(TagEventSig* signal) override;
    const char* positionUnit() const override;
    const char* speedUnit() const override;
    double speedToCounts(double speed) const override;
    double countsToSpeed(double counts) const override;
    const char* accUnit() const override;
    double accToCounts(double acc) const override;
    double countsToAcc(double counts) const override;
    void onModuleSetup() override;

    // Speed in mm/s and current in mA: stored in the settings entry, then applied.
    virtual void setSpeedSetting(int32_t speed);
    virtual int32_t getSpeedSetting() const;
    virtual void setCurrentSetting(int32_t current);
    virtual int32_t getCurrentSetting() const;

protected:
    // The motor pair (axisNumber, axisNumber + 1) with its trace scope and identity, its counts per um and
    // its settings entries (which outlive the motor).
    LinearAxisMotor(int32_t axisNumber, const char* name, uint32_t registerBaseA, uint32_t registerBaseB,
                    int32_t ownerPid, double periodMs, int32_t errorParameter, TraceScope& scope,
                    const char* traceIdentity, double countsPerUm, const MotorRegistrySettings& settings);

    // The axis's controller set-up at the activation, between the generic motor's and the settings.
    virtual void setUpController() = 0;

private:
    double countsPerUm;
    const MotorRegistrySettings& entries;
};
