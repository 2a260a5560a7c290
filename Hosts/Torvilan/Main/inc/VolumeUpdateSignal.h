#pragma once

#include "SigBase.h"

// The volume of a completed purge move, in litres, from the purge pump to the module's main.
class VolumeUpdateSignal : public SigBase
{
    TYPED_OBJECT(VolumeUpdateSignal)

public:
    VolumeUpdateSignal();
    explicit VolumeUpdateSignal(double volume);
    ~VolumeUpdateSignal() override;

    double getVolume() const { return volume; }

private:
    double volume = 0.0;
};
