/*
 * Holds the limits of the axes and of the tool's reach for the translations. Each check writes
 * just its own flag of the validity, so several can run on one object in any order. The clamps
 * have limits of their own, separate from those of the checks.
 */
#include "RobotAxisBounds.h"

#include "Angles.h"
#include "PhysPosXYZ.h"
#include "PhysPosYTZ.h"
#include "RCP.h"
#include "RTP.h"
#include "TranslationValidity.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double DETECTOR_REFERENCE_RADIUS = 152600.0;
constexpr double DETECTOR_RADIUS_PER_Z = 0.023923444976076555;  // 1 / 41.8
constexpr double SMALLEST_TOOL_RADIUS = 10.0;
constexpr double Y_CLAMP_MIN = 0.0;
constexpr double Y_CLAMP_MAX = 323200.0;
constexpr double THETA_CLAMP_MIN = -11.0;
constexpr double THETA_CLAMP_MAX = 371.0;
}  // namespace

// At z = 0 the detector is 28600 above its reference, so the radius is 152600 + 28600 / 41.8,
// about 153284.2.
double DetectorRadiusForZ(double z)
{
    return DETECTOR_REFERENCE_RADIUS + (z - DETECTOR_REFERENCE_Z) * DETECTOR_RADIUS_PER_Z;
}

// The result is positive even when a correction cancels the radius, because the translation to
// joints divides by it.
double EffectiveToolRadius(const RTP& tool, const RCP& rcp)
{
    const double radius = tool.Radius + rcp.Radius_corr;
    return radius > 0.0 ? radius : SMALLEST_TOOL_RADIUS;
}

void CheckXYZReachable(const PhysPosXYZ& position, const RTP& tool, const RCP& rcp, TranslationValidity& validity)
{
    validity.ValidXYZ_XPos = EffectiveToolRadius(tool, rcp) + ROBOT_X_REACH_TOLERANCE >= std::abs(position.x) ? 1 : 0;
}

bool IsYWithinAxis(double y)
{
    return ROBOT_Y_VALID_MIN <= y && y <= ROBOT_Y_VALID_MAX;
}

bool IsThetaWithinAxis(double theta)
{
    return ROBOT_THETA_VALID_MIN <= theta && theta <= ROBOT_THETA_VALID_MAX;
}

void CheckYTZ_YPos(const PhysPosYTZ& position, TranslationValidity& validity)
{
    validity.ValidYTZ_YPos = IsYWithinAxis(position.y) ? 1 : 0;
}

void CheckYTZ_Angle(const PhysPosYTZ& position, TranslationValidity& validity)
{
    validity.ValidYTZ_Angle = IsThetaWithinAxis(position.theta) ? 1 : 0;
}

void ClampYToAxis(const PhysPosYTZ& position, PhysPosYTZ& out)
{
    out.y = std::clamp(position.y, Y_CLAMP_MIN, Y_CLAMP_MAX);
}

void ClampThetaToAxis(double theta, double& out)
{
    out = std::clamp(theta, THETA_CLAMP_MIN, THETA_CLAMP_MAX);
}

// Unlike the reach check this allows no tolerance: x = 156050 on the needle becomes 156000.
void ClampXToToolRadius(const PhysPosXYZ& position, const RTP& tool, const RCP& rcp, double& out)
{
    const double radius = EffectiveToolRadius(tool, rcp);
    out = std::clamp(position.x, -radius, radius);
}

// The base is in degrees and the angle in radians, here and in ThetaMinusAngle: 90 and pi / 2 give
// 180.
double ThetaFromAngle(double base, double angle)
{
    return base + RadToDeg(angle);
}

double ThetaMinusAngle(double theta, double angle)
{
    return theta - RadToDeg(angle);
}

double MmToUmFactor()
{
    return 1000.0;
}
