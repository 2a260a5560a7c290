/*
 * Converts between degrees and encoder counts, scales currents and speeds for the drive, and works
 * out waiting times. The functions keep no state. Speeds become counts per second first, and the
 * initialisation wait is then derived from that converted speed.
 */
#include "InjectionValveConversions.h"

#include "Rational.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const Rational countsPerDegree(InjectionValveConversions::COUNTS_PER_REVOLUTION, 360);
constexpr double currentScale = 0.00512;
constexpr double initTravelDegrees = 60.0;
constexpr double longestWaitMs = std::numeric_limits<int32_t>::max();
}  // namespace

double InjectionValveConversions::countsToDriveAngle(int32_t counts) { return counts / countsPerDegree.ToDouble(); }

int32_t InjectionValveConversions::driveAngleToCounts(double driveAngle)
{
    const auto tenths = static_cast<int64_t>(std::trunc(driveAngle * 10.0 + 0.5));
    const int64_t counts = std::lround(static_cast<double>(tenths) * COUNTS_PER_REVOLUTION / 3600.0);
    const int64_t half = COUNTS_PER_REVOLUTION / 2;
    // Brings the counts into [-half, half): exactly half a turn comes out as -half. The remainder
    // can be negative in C++, hence the correction.
    int64_t wrapped = (counts + half) % COUNTS_PER_REVOLUTION;
    if (wrapped < 0)
        wrapped += COUNTS_PER_REVOLUTION;
    return static_cast<int32_t>(wrapped - half);
}

int32_t InjectionValveConversions::driveCurrent(int32_t current)
{
    // 10000 gives 51.2, rounded to 51, less 1 is 50; small currents are held at 1.
    return std::max(1, static_cast<int32_t>(std::trunc(current * currentScale + 0.5)) - 1);
}

int32_t InjectionValveConversions::driveSpeed(int32_t degreesPerSecond)
{
    return static_cast<int32_t>(std::trunc(degreesPerSecond * countsPerDegree.ToDouble()));
}

int32_t InjectionValveConversions::initWaitMs(double initSpeedCountsPerSecond)
{
    const double whole = std::trunc(initSpeedCountsPerSecond);
    // Written negated so that NaN also yields 0.
    if (!(whole >= 1.0))
        return 0;
    const double degreesPerSecond = whole / countsPerDegree.ToDouble();
    return static_cast<int32_t>(std::min(std::trunc(initTravelDegrees / degreesPerSecond * 1000.0), longestWaitMs));
}

double InjectionValveConversions::depressurizeValue(double value)
{
    // NaN, infinite and negative inputs count as 0, which makes the wait 0.
    return std::isfinite(value) && value >= 0.0 ? value : 0.0;
}

int32_t InjectionValveConversions::depressurizeTimeMs(double timeConstant, double pressure, double volume)
{
    const double wait = depressurizeValue(timeConstant) * depressurizeValue(pressure) * depressurizeValue(volume) + 0.5;
    return static_cast<int32_t>(std::trunc(std::min(wait, longestWaitMs)));
}
