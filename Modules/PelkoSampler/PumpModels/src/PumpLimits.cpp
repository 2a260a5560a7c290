/*
 * Holds and checks the ranges of a pump's speed and volume per turn, both through one range test.
 * The constructor sets the speed range, but the volume range stays at zero until setNominal has
 * run, so before that only a volume of 0 passes.
 */
#include "PumpLimits.h"

#include "DefaultFloatText.h"

#include <algorithm>

namespace
{
bool checkRange(double value, double min, double max, double* clamped)
{
    if (clamped)
        *clamped = std::clamp(value, min, max);
    // Both ends count as inside, and NaN fails because each comparison with it is false.
    return min <= value && value <= max;
}
}  // namespace

PumpLimits::PumpLimits(double speedMin, double speedMax) : Speed_RPM_min(speedMin), Speed_RPM_max(speedMax) {}

PumpLimits PumpLimits::forPrecisionType(int type)
{
    return type == 0 ? PumpLimits(0.1, 120) : PumpLimits(0.1, 300);
}

PumpLimits PumpLimits::forHighFlow()
{
    return PumpLimits(0.1, 150);
}

void PumpLimits::setNominal(double value)
{
    // A negative value would put the lower bound above the upper one, which std::clamp does not
    // permit.
    VolumePerTurn_ul_nom = value;
    VolumePerTurn_ul_cal_min = 0.85 * value;
    VolumePerTurn_ul_cal_max = 1.15 * value;
}

bool PumpLimits::checkSpeed(double value, double* clamped) const
{
    return checkRange(value, Speed_RPM_min, Speed_RPM_max, clamped);
}

bool PumpLimits::checkVolumePerTurn(double value, double* clamped) const
{
    return checkRange(value, VolumePerTurn_ul_cal_min, VolumePerTurn_ul_cal_max, clamped);
}

std::string PumpLimits::toString() const
{
    return "VolumePerTurn_ul_nom=" + DefaultFloatText(VolumePerTurn_ul_nom) + ", VolumePerTurn_ul_cal_min" +
           DefaultFloatText(VolumePerTurn_ul_cal_min) + ", VolumePerTurn_ul_cal_max" +
           DefaultFloatText(VolumePerTurn_ul_cal_max) + ", Speed_RPM_min" + DefaultFloatText(Speed_RPM_min) +
           ", Speed_RPM_max" + DefaultFloatText(Speed_RPM_max);
}
