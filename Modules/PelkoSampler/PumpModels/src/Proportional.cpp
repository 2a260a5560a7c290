/*
 * Converts between counts and volume with one constant factor, ignoring the side flag.
 */
#include "Proportional.h"

Proportional::Proportional() : VolumeModel("Proportional") {}

void Proportional::setParams(const VolumeModelParams& newParams)
{
    VolumeModel::setParams(newParams);
    params.requiresIndex = false;
    // 100 per turn at 4000 counts gives 0.025 per count, so 200 counts forward hold 5.
    volumePerCount = params.volumePerTurn / params.positionCountsPerTurn;
}

double Proportional::volumeAtPosition(int position, bool) const
{
    return position * directionSign * volumePerCount;
}

int Proportional::positionForVolume(double volume, bool) const
{
    return toCounts(volume / volumePerCount) * directionSign;
}
