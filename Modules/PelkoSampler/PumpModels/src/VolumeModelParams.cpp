/*
 * Writes the parameters as text, showing only the volume per turn.
 */
#include "VolumeModelParams.h"

#include "DefaultFloatText.h"

std::string VolumeModelParams::toString() const
{
    return "VolumePerTurn_nom_ul=" + DefaultFloatText(volumePerTurn);
}
