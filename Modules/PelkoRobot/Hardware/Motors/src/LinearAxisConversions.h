#pragma once

// The speed and acceleration conversions of the robot's linear axes (Y and Z) between um/s, um/s^2 and
// counts per ms, counts per ms^2, for an axis of countsPerUm counts per um. A value that is not positive
// converts to -1 both ways.
namespace LinearAxisConversions
{
double speedToCounts(double countsPerUm, double speed);
double countsToSpeed(double countsPerUm, double counts);
double accToCounts(double countsPerUm, double acc);
double countsToAcc(double countsPerUm, double counts);
}  // namespace LinearAxisConversions
