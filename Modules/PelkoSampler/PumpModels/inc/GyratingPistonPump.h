#pragma once

#include "VolumeModel.h"

// The volume model of a gyrating-piston pump: each turn has an active half, in which the port moves the
// liquid sinusoidally, and a passive half. With side false the volume rises during the second half-turn
// (pi to 2 pi) and stays during the first; with side true the other way round. It needs the encoder index.
class GyratingPistonPump : public VolumeModel
{
public:
    GyratingPistonPump();

    void setParams(const VolumeModelParams& params) override;
    double volumeAtPosition(int position, bool side) const override;
    int positionForVolume(double volume, bool side) const override;
    // The stretch from 2 to 178 degrees of the turn (plus a half-turn when asked) that holds the position.
    void deadZone(int position, int turnOffset, int& first, int& second, bool halfTurn) const override;

private:
    double volumeAtAngle(double angle, bool side) const;
    double angleOfPosition(int position) const;

    double amplitude = 0.5;
    double volumePerTurn = 1.0;
};
