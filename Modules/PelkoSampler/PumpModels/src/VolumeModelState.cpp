/*
 * Picks one of the two volume models and shifts its volumes so that the start position of a move
 * counts as zero. The start volume is subtracted on the way from position to volume and added back
 * on the way to a position.
 */
#include "VolumeModelState.h"

#include "GyratingPistonPump.h"
#include "Proportional.h"

#include <algorithm>

namespace
{
std::unique_ptr<VolumeModel> makeModel(int type)
{
    if (type == 1)
        return std::make_unique<GyratingPistonPump>();
    return std::make_unique<Proportional>();
}
}  // namespace

// The model is built from the clamped member, which works because type is declared before model.
VolumeModelState::VolumeModelState(int wantedType, const VolumeModelParams& params, int start, bool side)
    : type(std::clamp(wantedType, 0, 1)), model(makeModel(type)), side(side), startPosition(start),
      currentPosition(start), targetPosition(start)
{
    model->setParams(params);
    // Has to follow setParams, or the volume would come from the model's defaults.
    startVolume = model->volumeAtPosition(start, side);
}

VolumeModelState::~VolumeModelState() = default;

double VolumeModelState::volumeAt(int position) const
{
    return model->volumeAtPosition(position, side) - startVolume;
}

int VolumeModelState::positionFor(double volume) const
{
    return model->positionForVolume(startVolume + volume, side);
}

int VolumeModelState::setTarget(double volume)
{
    targetPosition = positionFor(volume);
    return targetPosition;
}

void VolumeModelState::setCurrent(int position)
{
    currentPosition = position;
    // This is the model's own volume, not counted from the start; volumeSinceStart is the relative
    // one.
    currentVolume = model->volumeAtPosition(position, side);
    volumeSinceStart = currentVolume - startVolume;
}
