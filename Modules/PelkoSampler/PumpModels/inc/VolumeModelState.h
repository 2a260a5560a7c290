#pragma once

#include "VolumeModelParams.h"

#include <memory>

class VolumeModel;

// A volume model evaluated relative to the start of one move: volumes are counted from the model's volume
// at the start position. Type 0 is the proportional model, 1 the gyrating-piston model (other values
// are clamped to these).
class VolumeModelState
{
public:
    VolumeModelState(int type, const VolumeModelParams& params, int startPosition, bool side);
    ~VolumeModelState();

    double volumeAt(int position) const;
    int positionFor(double volume) const;
    int setTarget(double volume);
    void setCurrent(int position);

    int getType() const { return type; }
    const VolumeModel& getModel() const { return *model; }
    bool getSide() const { return side; }
    int getStartPosition() const { return startPosition; }
    double getStartVolume() const { return startVolume; }
    int getCurrentPosition() const { return currentPosition; }
    double getCurrentVolume() const { return currentVolume; }
    int getTargetPosition() const { return targetPosition; }
    double getVolumeSinceStart() const { return volumeSinceStart; }

private:
    int type;
    std::unique_ptr<VolumeModel> model;
    bool side;
    int startPosition;
    double startVolume;
    int currentPosition;
    double currentVolume = 0;
    int targetPosition;
    double volumeSinceStart = 0;
};
