#pragma once

// The simulated readings that the fraction collector's two leak sensors are given: the temperature of
// both and the sensor values of "LeakPlane" and "External", each drawn afresh on every call (the C
// library's pseudo-random numbers). Any thread may call them.
namespace RobotLeakReadings
{
double temperature();
double leakPlaneValue();
double externalValue();
}  // namespace RobotLeakReadings
