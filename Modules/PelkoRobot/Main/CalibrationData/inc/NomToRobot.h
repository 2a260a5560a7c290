#pragma once

#include "HomogeneousTransform.h"

#include <string>

class Vector3;

// A planar rigid transform from nominal bed coordinates to the robot model's coordinates: a turn by Phi
// (radians) about z, then the offsets (mm). The zero transform is the identity. A plain value.
class NomToRobot
{
public:
    NomToRobot() = default;

    void set(double phi, double offX, double offY);
    // The inverse of a fitted robot-to-nominal transform (angle phi, offsets tx, ty).
    void setFromFit(double phi, double tx, double ty);
    Vector3 apply(const Vector3& point) const;

    // "NomToRobot(Phi=<degrees>, Off_x=<mm>, Off_y=<mm>)".
    std::string toString() const;

    double Phi = 0.0;
    double Off_x = 0.0;
    double Off_y = 0.0;
    HomogeneousTransform matrix;
    HomogeneousTransform inverse;
};
