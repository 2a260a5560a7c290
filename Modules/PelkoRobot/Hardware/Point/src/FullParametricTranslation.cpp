/*
 * Converts one tool position between the Cartesian frame and the joint frame of y and theta, and
 * derives calibrations and band-limited poses from the same geometry. An arm turns about a pivot
 * that travels along y: x = r cos(phi) and y = r sin(phi) + joint y + ROBOT_PIVOT_Y_OFFSET, with
 * phi = theta + Theta_offset - Theta_corr. Two arm directions can reach a point, so the way to
 * joints first picks a side and then solves for it. The pose range written on the way to Cartesian
 * names that side for the way back.
 */
#include "FullParametricTranslation.h"

#include "Angles.h"
#include "DefaultFloatText.h"
#include "PhysPosXYZ.h"
#include "PhysPosYTZ.h"
#include "RCP.h"
#include "RTP.h"
#include "RobotAxisBounds.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>

namespace
{
// Trace commands address these lines by this name, so renaming the scope breaks the commands, the
// trace test's among them.
TraceScope traceScope("RobotCoordinateTranslation");

constexpr double PI = 3.141592653589793;
// The Cartesian y that divides the automatic choice of the arm's side.
constexpr double AUTO_SIDE_Y = 229500.0;
// The largest angle step of the walk in a y band, in degrees.
constexpr double BAND_WALK_STEP = 0.05;

// The range fixes the signs and the turn of the solution; the selector only records in the result
// how the side was chosen.
struct Side
{
    int32_t range;
    int32_t selector;
};

// The side that reaches xyz: the automatic one follows from its y; the selector may invert it or name
// one of the four ranges.
Side ChooseSide(const PhysPosXYZ& xyz)
{
    // The dividing y itself belongs to POSE_0_180: for the needle, y 229500 gives joint y 229500 -
    // 65000 - 156000 = 8500.
    const int32_t autoRange = xyz.y >= AUTO_SIDE_Y ? POSE_0_180 : POSE_180_360;
    switch (xyz.poseSelector)
    {
    case POSE_YT_INVERSE:
        return {autoRange == POSE_0_180 ? POSE_180_360 : POSE_0_180, POSE_YT_INVERSE};
    case POSE_YT_SPECIFIC:
        if (xyz.poseRange >= POSE_BELOW_0 && xyz.poseRange <= POSE_ABOVE_360)
            return {xyz.poseRange, POSE_YT_SPECIFIC};
        // A range outside 0 to 3, such as POSE_UNKNOWN, names no side; the selector is rewritten
        // so that the result shows the automatic choice.
        return {autoRange, POSE_YT_AUTO};
    default:
        // A selector without a name is passed on unchanged: 5 goes in and 5 comes out.
        return {autoRange, xyz.poseSelector};
    }
}

// The joint position that reaches xyz on the side: a is the arm's angle from the x axis (0 to pi) and h
// the tool point's distance along y from the pivot; the side decides the signs and the turn.
void SetJointPosition(const PhysPosXYZ& xyz, const Side& side, double a, double h, const RTP& rtp, const RCP& rcp,
                      PhysPosYTZ& ytz, TranslationValidity& validity)
{
    double y = xyz.y - ROBOT_PIVOT_Y_OFFSET;
    double phi = 0.0;
    // Ranges one turn apart share the y formula and differ by 2 pi in phi. At Cartesian y 222000
    // with a = 90 degrees and h = 156000, POSE_180_360 gives 157000 + 156000 = 313000 at 270
    // degrees, POSE_0_180 gives 1000 at 90 degrees.
    switch (side.range)
    {
    case POSE_BELOW_0:
        y += h;
        phi = -a;
        break;
    case POSE_180_360:
        y += h;
        phi = 2.0 * PI - a;
        break;
    case POSE_0_180:
        y -= h;
        phi = a;
        break;
    default:
        y -= h;
        phi = 2.0 * PI + a;
        break;
    }
    ytz.y = y;
    // The exact reverse of the phi formula in TranslateToXYZFullParametric; a sign changed in one
    // of them alone would keep positions from coming back.
    ytz.theta = RadToDeg(phi - rtp.Theta_offset + rcp.Theta_corr);
    ytz.z = xyz.z;
    // Theta is not tested here: 450 degrees for POSE_ABOVE_360 leaves ValidYTZ_Angle as it was.
    CheckYTZ_YPos(ytz, validity);
    ytz.poseSelector = side.selector;
    ytz.poseRange = side.range;
}

// The lower bound belongs to each range, so exactly pi is POSE_180_360. The argument is the
// effective angle, not the joint theta: with a tool offset of 4.65 degrees, theta -4 is already
// POSE_0_180.
int32_t RangeOfAngle(double phi)
{
    if (phi < 0.0)
        return POSE_BELOW_0;
    if (phi < PI)
        return POSE_0_180;
    if (phi < 2.0 * PI)
        return POSE_180_360;
    return POSE_ABOVE_360;
}

std::string ArgumentsText(const std::string& first, const std::string& second, const RTP& rtp, const RCP& rcp)
{
    return first + "," + second + "," + rtp.toString() + "," + rcp.toString();
}
}  // namespace

TranslationValidity TranslateToXYZFullParametric(const PhysPosYTZ& ytz, const RTP& rtp, const RCP& rcp,
                                                 PhysPosXYZ& xyz, bool skipYCheck)
{
    TranslationValidity validity;
    if (!skipYCheck)
        CheckYTZ_YPos(ytz, validity);
    CheckYTZ_Angle(ytz, validity);
    double phi = 0.0;
    // With skipYCheck the y flag keeps its initial 1, so a joint y outside the axis is still
    // translated.
    if (validity.ValidYTZ_YPos != 0 && validity.ValidYTZ_Angle != 0)
    {
        const double radius = EffectiveToolRadius(rtp, rcp);
        phi = DegToRad(ytz.theta) + rtp.Theta_offset - rcp.Theta_corr;
        xyz.x = radius * std::cos(phi);
        xyz.y = radius * std::sin(phi) + (ytz.y + ROBOT_PIVOT_Y_OFFSET);
        xyz.z = ytz.z;
    }
    else
    {
        // A refused position gives zeros, and phi stays 0, so the range below reads POSE_0_180;
        // the validity is what tells the refusal.
        xyz = PhysPosXYZ();
    }
    xyz.poseSelector =
        ytz.poseSelector == POSE_YT_INVERSE || ytz.poseSelector == POSE_YT_SPECIFIC ? ytz.poseSelector : POSE_YT_AUTO;
    xyz.poseRange = RangeOfAngle(phi);
    TRACE_STREAM(traceScope, 1,
                 "TranslateToXYZFullParametric: " << ArgumentsText(ytz.toString(), xyz.toString() + "," +
                                                                                       validity.toString(),
                                                                   rtp, rcp));
    return validity;
}

TranslationValidity TranslateToYTZFullParametric(const PhysPosXYZ& xyz, const RTP& rtp, const RCP& rcp,
                                                 PhysPosYTZ& ytz)
{
    TranslationValidity validity;
    CheckXYZReachable(xyz, rtp, rcp, validity);
    if (validity.ValidXYZ_XPos == 0)
    {
        // No joint position reaches the point; the reset removes what the caller's object held
        // before.
        ytz = PhysPosYTZ();
        ytz.poseSelector = POSE_YT_AUTO;
        ytz.poseRange = POSE_UNKNOWN;
    }
    else
    {
        const double radius = EffectiveToolRadius(rtp, rcp);
        // The reach check lets x pass the radius by a tolerance. Unclamped, q would then exceed 1
        // and both acos and the square root would give NaN; clamped, x = 156050 on the needle
        // becomes q = 1, so a = 0 and h = 0.
        const double q = std::clamp(xyz.x, -radius, radius) / radius;
        SetJointPosition(xyz, ChooseSide(xyz), std::acos(q), std::sqrt(1.0 - q * q) * radius, rtp, rcp, ytz, validity);
    }
    TRACE_STREAM(traceScope, 1,
                 "TranslateToYTZFullParametric: " << ArgumentsText(xyz.toString(), ytz.toString() + "," +
                                                                                       validity.toString(),
                                                                   rtp, rcp));
    return validity;
}

TranslationValidity ComputeXYZToYTZProjectionFullParametric(const PhysPosXYZ& xyz, const RTP& rtp, const RCP& rcp,
                                                            PhysPosYTZ& ytz, double& dist)
{
    TranslationValidity validity;
    CheckXYZReachable(xyz, rtp, rcp, validity);
    if (validity.ValidXYZ_XPos != 0)
    {
        // Replaces the validity with one that also covers the joint y. A point inside the
        // tolerance but beyond the radius reports distance 0 too.
        validity = TranslateToYTZFullParametric(xyz, rtp, rcp, ytz);
        dist = 0.0;
    }
    else
    {
        const double base = xyz.x < 0.0 ? PI : 0.0;
        // The pivot can follow the point's y, so only x is left over. It is measured from the
        // radius without the tolerance: 156051 on the needle gives 51.
        dist = std::abs(xyz.x) - EffectiveToolRadius(rtp, rcp);
        // The arm along +x or -x: the nearest point of the tool's circle, on the chosen side.
        SetJointPosition(xyz, ChooseSide(xyz), base, 0.0, rtp, rcp, ytz, validity);
    }
    TRACE_STREAM(traceScope, 1,
                 " ComputeXYZToYTZProjectionFullParametric: "
                     << ArgumentsText(xyz.toString(), ytz.toString() + "," + validity.toString(), rtp, rcp)
                     << "\n dist=" << DefaultFloatText(dist));
    return validity;
}

// Measures in the x-y plane, z does not count. The y check is skipped so that a pose past the end
// of the y axis still has a distance.
void ComputeDistanceOfXYZAndYTZFullParametric(const PhysPosXYZ& xyz, const PhysPosYTZ& ytz, const RTP& rtp,
                                              const RCP& rcp, double& dist)
{
    PhysPosXYZ point;
    (void)TranslateToXYZFullParametric(ytz, rtp, rcp, point, true);
    dist = std::sqrt((point.y - xyz.y) * (point.y - xyz.y) + (point.x - xyz.x) * (point.x - xyz.x));
    TRACE_STREAM(traceScope, 1,
                 "ComputeDistanceOfXYZAndYTZFullParametric: " << ArgumentsText(xyz.toString(), ytz.toString(), rtp, rcp)
                                                              << "\n dist=" << DefaultFloatText(dist));
}

// The poses mirror each other about the x direction: their effective angles add up to 2 pi and
// their tool points share one y. The angles' mean therefore gives Theta_corr, and the joint y
// difference, 2 r sin(h), gives the radius. With no offset, 80 and 282 degrees give k = 181 - 180
// = 1 degree and h = 79 degrees. The order of the poses does not matter; rcp is written only on
// success.
bool ComputeRCPFromMirrorPoses(const PhysPosYTZ& ytz1, const PhysPosYTZ& ytz2, const RTP& rtp, RCP& rcp)
{
    const double t1 = DegToRad(ytz1.theta);
    const double t2 = DegToRad(ytz2.theta);
    const bool firstIsHigh = t1 > PI;
    const double tLow = firstIsHigh ? t2 : t1;
    const double yLow = firstIsHigh ? ytz2.y : ytz1.y;
    const double tHigh = firstIsHigh ? t1 : t2;
    const double yHigh = firstIsHigh ? ytz1.y : ytz2.y;
    // Written as a negated condition so that NaN is refused as well, here and in the next check.
    if (!(tLow < PI && yHigh > yLow))
        return false;
    const double k = (tHigh + tLow) * 0.5 + rtp.Theta_offset - PI;
    const double h = tLow - k + rtp.Theta_offset;
    // Between 9 and 171 degrees sin(h) stays above 0.15; nearer to 0 the division below would
    // magnify small errors in y.
    if (!(PI / 20.0 < h && h < 0.95 * PI))
        return false;
    rcp.Theta_corr = k;
    rcp.Radius_corr = (yHigh - yLow) / (2.0 * std::sin(h)) - rtp.Radius;
    return true;
}

// Walks both joints linearly from xyzFrom toward the point at midX and the mean y, and keeps the
// last pose whose Cartesian y lies in the band. Both end points and the middle must translate
// validly and share a side.
bool InterpolatePoseInYBand(const PhysPosXYZ& xyzFrom, const PhysPosXYZ& xyzOther, double midX, double yMin,
                            double yMax, const RTP& rtp, const RCP& rcp, PhysPosYTZ& ytz, PhysPosXYZ& xyz)
{
    if (xyzFrom.x == xyzOther.x || xyzFrom.poseSelector != xyzOther.poseSelector ||
        xyzFrom.poseRange != xyzOther.poseRange)
        return false;
    PhysPosYTZ from;
    PhysPosYTZ other;
    if (!TranslateToYTZFullParametric(xyzFrom, rtp, rcp, from).allValid() ||
        !TranslateToYTZFullParametric(xyzOther, rtp, rcp, other).allValid())
        return false;
    PhysPosXYZ middle(midX, (xyzFrom.y + xyzOther.y) * 0.5);
    middle.poseSelector = xyzFrom.poseSelector;
    middle.poseRange = xyzFrom.poseRange;
    PhysPosYTZ goal;
    if (!TranslateToYTZFullParametric(middle, rtp, rcp, goal).allValid())
        return false;
    // The division into n + 1 intervals keeps each step within BAND_WALK_STEP, and n + 2 poses
    // include both ends. A difference of 0.12 degrees gives n = 2: four poses, 0.04 degrees apart.
    const double n = std::floor(std::abs(goal.theta - from.theta) / BAND_WALK_STEP);
    const double steps = n + 2.0;
    const double dy = (goal.y - from.y) / (n + 1.0);
    const double dt = (goal.theta - from.theta) / (n + 1.0);
    bool found = false;
    for (double i = 0.0; i < steps; i += 1.0)
    {
        PhysPosYTZ pose(from.y + i * dy, from.theta + i * dt, 0.0);
        pose.poseSelector = goal.poseSelector;
        pose.poseRange = goal.poseRange;
        PhysPosXYZ point;
        (void)TranslateToXYZFullParametric(pose, rtp, rcp, point, true);
        // The outputs still hold the last pose inside; if the start is already outside, they are
        // untouched and the result is false.
        if (point.y < yMin || point.y > yMax)
            return found;
        ytz = pose;
        xyz = point;
        found = true;
    }
    return true;
}
