#pragma once

#include <cstdint>

// The valve motor's units: encoder counts (51200 a revolution, kept in the ring -25600..25599), drive
// angles in degrees, the drive's current and speed settings from drive-parameter values, and the
// times the valve waits. Pure functions.
namespace InjectionValveConversions
{
constexpr int32_t COUNTS_PER_REVOLUTION = 51200;

double countsToDriveAngle(int32_t counts);
// The angle taken to tenths of a degree (halves up, then toward zero), converted and rounded (halves
// away from zero), wrapped into the ring.
int32_t driveAngleToCounts(double driveAngle);
// The drive's current setting of a drive-parameter current; at least 1.
int32_t driveCurrent(int32_t current);
// Counts per second of a speed in degrees per second, toward zero.
int32_t driveSpeed(int32_t degreesPerSecond);
// Milliseconds the rotor needs for 60 degrees at the init speed in counts per second; 0 for a speed
// below one count per second.
int32_t initWaitMs(double initSpeedCountsPerSecond);
// A depressurising pressure or volume as the wait takes it: a negative, not-a-number or infinite value
// counts as 0.
double depressurizeValue(double value);
// Milliseconds of the depressurising wait: the time constant by pressure (bar) and volume (ml),
// rounded. A negative, not-a-number or infinite pressure or volume counts as 0, and the wait is held
// within 0..2147483647.
int32_t depressurizeTimeMs(double timeConstant, double pressure, double volume);
}  // namespace InjectionValveConversions
