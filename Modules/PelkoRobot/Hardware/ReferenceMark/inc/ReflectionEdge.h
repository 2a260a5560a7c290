#pragma once

#include "PhysPosXYZ.h"
#include "PhysPosYTZ.h"
#include "ReflectionEdgeRaw.h"

class RobotCoordTrans_ReflectionSensorDetector;

// A recorded edge converted to positions: the joint position through the Y and theta motors of the motor
// registry (single precision, like the sensor's counts), the Cartesian one through the detector's
// translation without calibration. A plain value.
struct ReflectionEdge : ReflectionEdgeRaw
{
    ReflectionEdge() = default;
    explicit ReflectionEdge(const ReflectionEdgeRaw& raw);

    // The detector's translation without calibration that converts the edges, one per thread.
    static RobotCoordTrans_ReflectionSensorDetector& staticDetectorTranslation();

    PhysPosYTZ joint;
    PhysPosXYZ cartesian;
};
