/*
 * Holds the turn about Z and the XY offset from nominal to robot coordinates, as a matrix with its
 * inverse.
 */
#include "NomToRobot.h"

#include "Angles.h"
#include "DefaultFloatText.h"
#include "Vector3.h"
#include "Vector4.h"

#include <cmath>

void NomToRobot::set(double phi, double offX, double offY)
{
    Phi = phi;
    Off_x = offX;
    Off_y = offY;
    const Vector3 offset(offX, offY, 0.0);
    matrix = HomogeneousTransform::translation(offset).compose(HomogeneousTransform::rotationZ(phi));
    // Undoes the two steps in reverse order: first the offset, then the turn.
    inverse = HomogeneousTransform::rotationZ(-phi).compose(HomogeneousTransform::translation(-offset));
}

// The fit maps robot to nominal, so its result is inverted here: without a turn, (2, -1) becomes
// the offset (-2, 1).
void NomToRobot::setFromFit(double phi, double tx, double ty)
{
    // -R(-phi) (tx, ty)
    const double c = std::cos(-phi);
    const double s = std::sin(-phi);
    set(-phi, -(c * tx - s * ty), -(s * tx + c * ty));
}

Vector3 NomToRobot::apply(const Vector3& point) const
{
    return matrix.TransformPoint(Vector4(point.X, point.Y, point.Z)).ToPoint();
}

std::string NomToRobot::toString() const
{
    return "NomToRobot(Phi=" + DefaultFloatText(RadToDeg(Phi)) + ", Off_x=" + DefaultFloatText(Off_x) +
           ", Off_y=" + DefaultFloatText(Off_y) + ")";
}
