#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The robot's record of one calibration mark: where the mark should be, where the robot found it and
// whether it is calibrated, with the scope that owns it and the figures the calibration weighs it by.
// Lengths in micrometres unless the name says millimetres, angles in degrees. A plain value.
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
    // The level of the scope that owns the mark (-1 before it belongs to one) and the scope's keys.
    int32_t scopeLevel = -1;
    std::vector<int32_t> scopeKeys;
    // The nominal radius of the mark, from the rack's mark definition.
    double radius_mm = 0.0;
    int32_t quality = 100;
    double weight = 1.0;
    // The modification stamp of the record.
    int32_t stamp = 0;
    // The robot position over the mean of the measured positions, that mean and the RMS deviation of
    // the scan that measured the mark.
    double robotMeanY = 0.0;
    double robotMeanTheta = 0.0;
    double measuredMeanX = 0.0;
    double measuredMeanY = 0.0;
    double rmsScanDev = 0.0;

    bool operator==(const CMR&) const = default;

    // Three lines, each led by the prefix, the last without a line break:
    // "CMR: SL=<level>,SK=(<keys>),PID=<id>,S=<stamp>,CS=<state>",
    // " XYZ_Nom=<vector>,RN=<radius>,ECH=<0|1>,EAP=<0|1>,Q=<quality>,W=<weight>",
    // " YTZ_Act=<joint position>,XYZ_Act=<vector>,XYZ_ActMean=<vector>,RMSScanDev=<value>".
    // The vectors are in millimetres, the measured ones at the nominal height.
    std::string toString(const std::string& prefix = "") const;
};
