/*
 * Stores the parameters shared by the pump models and supplies their common direction sign,
 * rounding and default dead zone.
 */
#include "VolumeModel.h"

#include <climits>
#include <cmath>

VolumeModel::VolumeModel(std::string name) : name(std::move(name)) {}

void VolumeModel::setParams(const VolumeModelParams& newParams)
{
    params = newParams;
    directionSign = params.direction ? 1 : -1;
}

void VolumeModel::deadZone(int, int, int& first, int& second, bool) const
{
    // An inverted range, so no position can lie between first and second.
    first = INT_MAX;
    second = INT_MIN;
}

std::string VolumeModel::toString() const
{
    return name + ": " + params.toString();
}

int VolumeModel::toCounts(double counts)
{
    const double rounded = std::floor(counts + 0.5);
    // Converting NaN or an out-of-range double to int is undefined, so these cases must leave
    // before the cast.
    if (std::isnan(rounded))
        return 0;
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}
