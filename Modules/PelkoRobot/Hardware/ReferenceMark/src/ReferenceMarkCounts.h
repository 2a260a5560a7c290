#pragma once

#include <cstdint>

// The conversions between the sensor's motor counts and joint positions, through the Y and theta
// motors of the motor registry. Without a motor in the registry a conversion answers 0 and says so in
// a forced trace line. Any thread that may use the motors' conversions.
namespace ReferenceMarkCounts
{
double yPosition(int32_t counts);
double thetaPosition(int32_t counts);
int32_t yCounts(double position);
int32_t thetaCounts(double position);
}  // namespace ReferenceMarkCounts
