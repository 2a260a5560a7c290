#pragma once

#include "PhysPosXYZ.h"
#include "RTP.h"

#include <vector>

// The instrument housing around the robot arm and the arm's outline, and the room the outline leaves
// to the walls at one arm angle. Pure functions; any thread may call them.
namespace HousingGeometry
{
// The wall in front of the arm and the wall behind it (with its recess), as Cartesian polylines.
std::vector<PhysPosXYZ> frontContour();
std::vector<PhysPosXYZ> backContour();
// The arm's outline points C1 to C8 as tools; C3 only with the sampler fitted.
std::vector<RTP> armOutline(bool withSampler);

struct CarriageRange
{
    double lower;  // the lowest carriage y that keeps the outline off the back wall
    double upper;  // the highest carriage y that keeps it off the front wall
};
// The carriage range at the arm angle theta (degrees) for the outline between the two walls.
CarriageRange carriageRangeAt(double theta, const std::vector<RTP>& outline, const std::vector<PhysPosXYZ>& back,
                              const std::vector<PhysPosXYZ>& front);
}  // namespace HousingGeometry
