#pragma once

#include "LinearAxisMotor.h"

// The robot's needle axis Z in um. Its motion parameters come from the settings group "ROBOT"
// ("Z-Speed", "Z-SpeedInit" in mm/s, "Z-Accel" in mm/s^2, "Z-Current" in mA), read at construction and
// again at the activation by the motor tag; the speed and current settings may be changed at run time
// and persist, and the currents at and for leaving the home position are settings of their own. Each
// move's drive command is preceded and followed by a change of the controller filter. Threads: as the
// generic axis device.
class ZAxisMotor : public LinearAxisMotor
{
public:
    static constexpr int32_t ERROR_PARAMETER = 551;

    ZAxisMotor(int32_t axisNumber, const char* name, uint32_t registerBaseA, uint32_t registerBaseB,
               int32_t ownerPid, double periodMs);

    int32_t positionToCounts(double position) const override;
    double countsToPosition(int32_t counts) const override;
    void onMoveStart(BLDCMotorAction* action) override;
    void onMoveEnd(BLDCMotorAction* action) override;

    // Currents in mA: stored in the settings entries.
    int32_t getCurrentHomeSetting() const;
    int32_t getCurrentLeaveHomeSetting() const;
    void setCurrentHomeSetting(int32_t current);
    void setCurrentLeaveHomeSetting(int32_t current);

protected:
    void setUpController() override;
};
