#pragma once

#include "VolumeModel.h"

// The volume model of a pump whose volume grows linearly with the motor position.
class Proportional : public VolumeModel
{
public:
    Proportional();

    void setParams(const VolumeModelParams& params) override;
    double volumeAtPosition(int position, bool side) const override;
    int positionForVolume(double volume, bool side) const override;

private:
    double volumePerCount = 1.0;
};
