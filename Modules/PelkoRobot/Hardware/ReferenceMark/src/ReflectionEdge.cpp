/*
 * Turns the motor counts of a raw edge into a joint position and then, through a translation held
 * per thread, into a Cartesian one.
 */
#include "ReflectionEdge.h"

#include "RCP.h"
#include "ReferenceMarkCounts.h"
#include "RobotCoordTrans_ReflectionSensorDetector.h"

RobotCoordTrans_ReflectionSensorDetector& ReflectionEdge::staticDetectorTranslation()
{
    // One per thread: a translation keeps the last positions it was given.
    thread_local RobotCoordTrans_ReflectionSensorDetector translation(RCP::zero());
    return translation;
}

ReflectionEdge::ReflectionEdge(const ReflectionEdgeRaw& raw) : ReflectionEdgeRaw(raw)
{
    // The joint must be filled in before translateToXYZ reads it at the end.
    joint.y = static_cast<float>(ReferenceMarkCounts::yPosition(raw.yCounts));
    joint.theta = static_cast<float>(ReferenceMarkCounts::thetaPosition(raw.thetaCounts));
    joint.z = 0.0;
    joint.poseSelector = POSE_YT_SPECIFIC;
    joint.poseRange = POSE_UNKNOWN;
    staticDetectorTranslation().translateToXYZ(joint, cartesian, true);
}
