#pragma once

#include "CMR.h"
#include "RCP.h"
#include "Vector3.h"

#include <cstdint>
#include <vector>

// Marks measured by a robot that stands turned by phi (radians) and offset by (tx, ty) mm against the
// bed: a mark at the nominal point is found where the robot-to-bed transform (phi, tx, ty) puts the
// robot's point, read through the detector with rcp.
CMR MeasuredMark(int32_t pid, const Vector3& nominal, double phi, double tx, double ty, const RCP& rcp = RCP(),
                 bool alternativePose = false);
std::vector<CMR> MeasuredMarks(const std::vector<Vector3>& nominals, double phi, double tx, double ty);
// Five nominal points over the bed, at the detector's reference height.
std::vector<Vector3> BedPoints();
