#pragma once

#include "LinearAxisMotor.h"

// The robot's linear Y axis in um: counts run against the um direction. Its motion parameters come from
// the settings group "ROBOT" ("Y-Speed", "Y-SpeedInit" in mm/s, "Y-Accel" in mm/s^2, "Y-Current" in mA),
// read at construction and again at the activation by the motor tag; the speed and current settings may
// be changed at run time and persist. Threads: as the generic axis device.
class YAxisMotor : public LinearAxisMotor
{
public:
    static constexpr int32_t ERROR_PARAMETER = 546;

    YAxisMotor(int32_t axisNumber, const char* name, uint32_t registerBaseA, uint32_t registerBaseB,
               int32_t ownerPid, double periodMs);

    // The counts of a position in um, as positionToCounts gives them; for the transport device's moves.
    static int32_t yPositionToCounts(double position);

    int32_t positionToCounts(double position) const override;
    double countsToPosition(int32_t counts) const override;

protected:
    void setUpController() override;
};
