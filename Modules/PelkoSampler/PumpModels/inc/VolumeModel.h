#pragma once

#include "VolumeModelParams.h"

#include <string>

// A pump's volume model: the volume (microlitres) at a motor position (counts) and the position of a
// volume. The side flag chooses which half-turn of a turn moves the liquid where the model has one.
class VolumeModel
{
public:
    explicit VolumeModel(std::string name);
    virtual ~VolumeModel() = default;

    // Copies the parameters and sets the direction sign, then the model's own values.
    virtual void setParams(const VolumeModelParams& params);
    virtual double volumeAtPosition(int position, bool side) const = 0;
    virtual int positionForVolume(double volume, bool side) const = 0;
    // The positions around the passive half-turn of the turn that holds the position; this base has no
    // dead zone (first INT_MAX, second INT_MIN).
    virtual void deadZone(int position, int turnOffset, int& first, int& second, bool halfTurn) const;
    virtual std::string toString() const;

    const std::string& getName() const { return name; }
    const VolumeModelParams& getParams() const { return params; }

protected:
    // A model's position in counts: rounded, saturated to the int range (NaN gives 0).
    static int toCounts(double counts);

    std::string name;
    VolumeModelParams params;
    int directionSign = -1;
};
