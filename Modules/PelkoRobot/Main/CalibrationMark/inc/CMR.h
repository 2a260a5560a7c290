#pragma once

#include <cstdint>

// The robot's record of one calibration mark: where the mark should be, where the robot found it and
// whether it is calibrated. Lengths in micrometres unless the name says millimetres, angles in
// degrees. A plain value.
struct CMR
{
    static constexpr int32_t NOT_CALIBRATED = 1;
    static constexpr int32_t CALIBRATED = 2;

    int32_t markId = 0;
    double nominalX = 0.0;
    double nominalY = 0.0;
    double nominalHeight_mm = 0.0;
    double nominalHeight_um = 0.0;
    double robotY = 0.0;
    double robotTheta = 0.0;
    double measuredX = 0.0;
    double measuredY = 0.0;
    int32_t calibrationState = NOT_CALIBRATED;
    bool ech = false;
    bool eap = false;

    bool operator==(const CMR&) const = default;
};
