#pragma once

#include "CalibScope.h"

#include <string>

struct CalibTrnsl;

// The robot-to-bed calibration of the whole bed: the root scope "Bed" of the tree of calibration scopes,
// made on first use and kept until exit, and the calibrated translation that the robot's motions ask
// for. Used by the robot's device process only.
class RobotCalibrationEngine : public CalibScope
{
public:
    static RobotCalibrationEngine& instance();
    // A tree of its own; the program uses the one instance.
    RobotCalibrationEngine();

    // Selects a scope (by position, or by the request's keys) and translates from it upwards; without a
    // calibration the answer is the nominal position, not calibrated. Never fails.
    void translate(CalibTrnsl& request);

    // The root's text, then, each on a new line, the texts of every scope below it.
    std::string toString(int32_t detail) const override;
};
