#pragma once

#include "PelkoBLDCMotor.h"

// The robot's linear Y axis in um: counts run against the um direction. Its motion parameters come from
// the settings group "ROBOT" ("Y-Speed", "Y-SpeedInit" in mm/s, "Y-Accel" in mm/s^2, "Y-Current" in mA),
// read at construction and again at the activation by the motor tag; the speed and current settings may
// be changed at run time and persist. Threads: as the generic axis device.
class YAxisMotor : public PelkoBLDCMotor
{
public:
    static constexpr int32_t ERROR_PARAMETER = 546;

    YAxisMotor(int32_t axisNumber, const char* name, uint32_t registerBaseA, uint32_t registerBaseB,
               int32_t ownerPid, double periodMs);

    // The counts of a position in um, as positionToCounts gives them; for the transport device's moves.
    static int32_t yPositionToCounts(double position);

    void onTagEvent(TagEventSig* signal) override;
    const char* positionUnit() const override;
    int32_t positionToCounts(double position) const override;
    double countsToPosition(int32_t counts) const override;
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
};
