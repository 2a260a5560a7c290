#pragma once

#include "AsyncTraceLines.h"
#include "CoreConfiguration.h"
#include "FPGASimulDriver.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "ThetaMotor.h"
#include "WaitUntil.h"
#include "YAxisMotor.h"
#include "PhysPosXYZ.h"
#include "RCP.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"
#include "RobotMotorRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

// The robot's Y and theta motors at their register bases, made once per test program in a block of
// their own and set in the motor registry, so that the scans convert their counts through the real
// motors (theta on its built-in drive set). Made and dropped on the test's thread.
class ScanMotorsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        fpga.DriverInit();
        block = OSUtil::CreateBlock("ScanMotors", 0, "", true);
        Run([&] {
            core = std::make_unique<CoreConfiguration>("ScanMotorsCore");
            y = std::make_unique<YAxisMotor>(1, "YAXIS", 0x40000400, 0x40000150, 0, 20.0);
            theta = std::make_unique<ThetaMotor>(2, "THETA", 0x40000500, 0x40000190, 0, 20.0);
        });
        RobotMotorRegistry::instance().setMotors(y.get(), theta.get(), nullptr);
    }
    void TearDown() override
    {
        RobotMotorRegistry::instance().setMotors(nullptr, nullptr, nullptr);
        Run([&] {
            theta.reset();
            y.reset();
            core.reset();
        });
        OSUtil::KillBlock(block);
    }

private:
    void Run(const std::function<void()>& body)
    {
        FunctionProcess process("ScanMotorsMaker", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the motors were not made";
    }

    FPGASimulDriver fpga;
    int32_t block = 0;
    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<YAxisMotor> y;
    std::unique_ptr<ThetaMotor> theta;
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
