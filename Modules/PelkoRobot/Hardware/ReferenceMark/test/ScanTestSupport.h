#pragma once

#include "MotorTestSupport.h"
#include "PhysPosXYZ.h"
#include "RCP.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "RobotMotorRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The robot's motors, made once per test program and set in the motor registry, so that the scans
// convert their counts through the real Y and theta motors (theta on its built-in drive set).
class ScanMotorsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        cell = std::make_unique<MotorCell>(false);
        RobotMotorRegistry::instance().setMotors(cell->y.get(), cell->theta.get(), cell->z.get());
    }
    void TearDown() override
    {
        RobotMotorRegistry::instance().setMotors(nullptr, nullptr, nullptr);
        cell.reset();
    }

private:
    std::unique_ptr<MotorCell> cell;
};

// The expected mark of the tests: a joint position well inside the robot's reach, at the detector's
// reference height.
inline RobotCoordTrans_ReflectionSensorDetector NominalMark(double y = 150000.0, double theta = 60.0)
{
    return RobotCoordTrans_ReflectionSensorDetector(PhysPosYTZ(y, theta, -28600.0), RCP::zero());
}

// The Cartesian distance between two positions, in um.
inline double Distance(const PhysPosXYZ& a, const PhysPosXYZ& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
