#pragma once

#include "TranslationValidity.h"

class PhysPosXYZ;
class PhysPosYTZ;
class RCP;
class RTP;

// The robot's kinematics for one tool and one calibration: joint positions to Cartesian positions of the
// tool point and back, with the choice of the arm's side, the projection of an unreachable point onto the
// tool's circle, distances, the calibration from two mirrored poses and a walk inside a band of y. Pure
// functions apart from their trace lines (scope "RobotCoordinateTranslation"); any thread may call them.

// Joint to Cartesian. Without skipYCheck the joint y is tested against its range; an invalid joint
// position gives a default Cartesian position.
TranslationValidity TranslateToXYZFullParametric(const PhysPosYTZ& ytz, const RTP& rtp, const RCP& rcp,
                                                 PhysPosXYZ& xyz, bool skipYCheck);
// Cartesian to joint, on the side the position's pose words choose. An x out of reach gives a default
// joint position with selector 0 and range -1.
TranslationValidity TranslateToYTZFullParametric(const PhysPosXYZ& xyz, const RTP& rtp, const RCP& rcp,
                                                 PhysPosYTZ& ytz);
// As the translation to joints; a point out of reach in x gives the joint position of the nearest point
// of the tool's circle (the arm along +x or -x) and dist the remaining x distance (0 when reachable).
TranslationValidity ComputeXYZToYTZProjectionFullParametric(const PhysPosXYZ& xyz, const RTP& rtp, const RCP& rcp,
                                                            PhysPosYTZ& ytz, double& dist);
// The distance in the x-y plane between xyz and the tool point of the joint position ytz.
void ComputeDistanceOfXYZAndYTZFullParametric(const PhysPosXYZ& xyz, const PhysPosYTZ& ytz, const RTP& rtp,
                                              const RCP& rcp, double& dist);
// The calibration from one physical point measured with the arm on each side; false (rcp untouched)
// when the two poses are not such a pair.
bool ComputeRCPFromMirrorPoses(const PhysPosYTZ& ytz1, const PhysPosYTZ& ytz2, const RTP& rtp, RCP& rcp);
// Walks the arm from the joint position of xyzFrom toward that of the middle point (midX, mean y) in
// steps of at most 0.05 degrees; ytz and xyz receive the last pose whose Cartesian y stays within
// [yMin, yMax]. True when the whole walk stayed inside or at least one pose was inside before it left.
bool InterpolatePoseInYBand(const PhysPosXYZ& xyzFrom, const PhysPosXYZ& xyzOther, double midX, double yMin,
                            double yMax, const RTP& rtp, const RCP& rcp, PhysPosYTZ& ytz, PhysPosXYZ& xyz);
