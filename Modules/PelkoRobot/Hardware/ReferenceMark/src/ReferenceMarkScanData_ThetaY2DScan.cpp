#include "ReferenceMarkScanData_ThetaY2DScan.h"

#include "DefaultFloatText.h"
#include "RTP.h"
#include "ReferenceMarkCounts.h"
#include "ReferenceMarkTrack.h"
#include "RobotAxisBounds.h"
#include "Trace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

extern TraceScope referenceMarkScanDataTrace;

namespace
{
constexpr double minTrackDistance = 100.0;
constexpr double extendedToolRadius = 8000.0;
constexpr uint32_t maxUpdateRangeIdx = 5;
constexpr int32_t updatePhaseCount = 16;
// Sample spacing of a track in joint space when its scanned box is computed.
constexpr double sampleY = 100.0;
constexpr double sampleTheta = 0.05;
const std::string measIndent(20, ' ');

double ClampFactor(double factor)
{
    return std::clamp(factor, 2.0, 5.0);
}

uint32_t PolygonCorners(uint32_t requested)
{
    uint32_t corners = std::min(requested, 30u);
    if (corners < 12)
        corners = 11;
    return 2 * (corners / 2) + 1;
}

void Extend(double& lo, double& hi, double value)
{
    lo = std::min(lo, value);
    hi = std::max(hi, value);
}

std::string TrackLine(const PhysPosYTZ& start, const PhysPosYTZ& end, int32_t speedMode)
{
    return " scan track: (" + DefaultFloatText(start.y) + "," + DefaultFloatText(start.theta) + ") -> (" +
           DefaultFloatText(end.y) + "," + DefaultFloatText(end.theta) + ") " + " speedMode=" + std::to_string(speedMode);
}
}  // namespace

ReferenceMarkScanData_ThetaY2DScan::ReferenceMarkScanData_ThetaY2DScan(
    const RobotCoordTrans_ReflectionSensorDetector& center, double radiusNominal, uint32_t scanMode,
    uint32_t polygonCorners, double scanRangeFactor, uint32_t searchCorners, double trackDistance,
    double searchRangeFactor, double updateFactor)
    : ReferenceMarkScanData(KIND_THETA_Y2D_SCAN, center, radiusNominal),
      mScanMode(scanMode),
      ScanPolygonCornerCount(PolygonCorners(polygonCorners)),
      mScanRangeFactor(ClampFactor(scanRangeFactor)),
      SearchPatternCornerCount(searchCorners < 4 ? 3 : searchCorners),
      TrackDistance(trackDistance > minTrackDistance ? trackDistance : minTrackDistance),
      mSearchRangeFactor(ClampFactor(searchRangeFactor)),
      mUpdateFactor(ClampFactor(updateFactor)),
      SearchRangeRadius(radiusNominal * mSearchRangeFactor),
      ScanRangeRadius(radiusNominal * mScanRangeFactor + 5.0),
      mPolygonStep((ScanPolygonCornerCount - 1) / 2),
      mCurrent(center),
      mUpdateStep(radiusNominal * mUpdateFactor)
{
    // A reflection at the nominal centre, so that an evaluation on this host, where the sensor sees no
    // edges, finds the mark where it is expected.
    const PhysPosYTZ nominal = mCenter.ytz();
    auto seed = std::make_unique<ReferenceMarkTrack>(nominal, nominal);
    seed->setDirection(-1);
    const int32_t thetaCounts = ReferenceMarkCounts::thetaCounts(nominal.theta);
    const int32_t yCounts = ReferenceMarkCounts::yCounts(nominal.y);
    seed->addRawEdge(true, thetaCounts, yCounts);
    seed->addRawEdge(false, thetaCounts, yCounts);
    addTrack(std::move(seed));
}

ReferenceMarkScanData_ThetaY2DScan::~ReferenceMarkScanData_ThetaY2DScan() = default;

bool ReferenceMarkScanData_ThetaY2DScan::evaluate()
{
    if (!ReferenceMarkScanData::evaluate())
        return false;
    const PhysPosXYZ center = mCenter.xyz();
    ScanXLo = ScanXHi = center.x;
    ScanYLo = ScanYHi = center.y;
    if (hit == 1)
    {
        HitXLo = HitXHi = center.x;
        HitYLo = HitYHi = center.y;
    }
    else
    {
        HitXLo = HitYLo = DBL_MAX;
        HitXHi = HitYHi = -DBL_MAX;
    }
    const auto toXYZ = [this](const PhysPosYTZ& joint) {
        PhysPosXYZ xyz;
        mCenter.translateToXYZ(joint, xyz, true);
        return xyz;
    };
    const auto extendScan = [this](const PhysPosXYZ& xyz) {
        Extend(ScanXLo, ScanXHi, xyz.x);
        Extend(ScanYLo, ScanYHi, xyz.y);
    };
    const auto extendHit = [this](const PhysPosXYZ& xyz) {
        Extend(HitXLo, HitXHi, xyz.x);
        Extend(HitYLo, HitYHi, xyz.y);
    };
    for (const std::unique_ptr<ReferenceMarkTrack>& track : mTracks)
    {
        const PhysPosYTZ start = track->start();
        const PhysPosYTZ end = track->end();
        const double dy = end.y - start.y;
        const double dt = end.theta - start.theta;
        const double samples = std::max(std::floor(std::abs(dy) / sampleY) + 2, std::floor(std::abs(dt) / sampleTheta) + 2);
        PhysPosYTZ pose = start;
        for (double i = 0; i < samples; ++i)
        {
            pose.y = start.y + i * dy / (samples - 1);
            pose.theta = start.theta + i * dt / (samples - 1);
            extendScan(toXYZ(pose));
        }
        if (track->staticReflectionStart())
            extendHit(toXYZ(start));
        if (track->staticReflectionEnd())
            extendHit(toXYZ(end));
        for (const ReflectionEdge& edge : track->edges())
        {
            const PhysPosXYZ xyz = toXYZ(edge.joint);
            extendScan(xyz);
            extendHit(xyz);
        }
    }
    hitFound = HitYLo <= HitYHi ? 1 : 0;
    if (hitFound)
    {
        HitCenterX = (HitXHi + HitXLo) * 0.5;
        HitCenterY = (HitYHi + HitYLo) * 0.5;
    }
    return true;
}

std::string ReferenceMarkScanData_ThetaY2DScan::paramsText()
{
    return ReferenceMarkScanData::paramsText() + "\nReferenceMarkScanData_ThetaY2DScan: params: scanMode=" +
           (mScanMode == RMSD_TY2D_UPDATE_SCAN ? "RMSD_TY2D_UPDATE_SCAN" : "RMSD_TY2D_ROBUST_SCAN") +
           ", ScanPolygonCornerCount=" + std::to_string(ScanPolygonCornerCount) + ", ScanRangeRadius =" +
           DefaultFloatText(ScanRangeRadius) + "um" + ", SearchPatternCornerCount=" +
           std::to_string(SearchPatternCornerCount) + ", TrackDistance=" + DefaultFloatText(TrackDistance) + "um" +
           ", SearchRangeRadius=" + DefaultFloatText(SearchRangeRadius) + "um";
}

std::string ReferenceMarkScanData_ThetaY2DScan::measText()
{
    evaluate();
    std::string text = ReferenceMarkScanData::measText() + "\nReferenceMarkScanData_ThetaY2DScan: meas:";
    text += "\n" + measIndent + "Scan Y Hi=" + DefaultFloatText(ScanYHi);
    if (hitFound)
        text += "\n" + measIndent + "[ Hit  Y Hi=" + DefaultFloatText(HitYHi) + " ]";
    text += "\nScan X Lo=" + DefaultFloatText(ScanXLo);
    if (hitFound)
        text += " [ Hit X Lo=" + DefaultFloatText(HitXLo) + ", Hit X Hi=" + DefaultFloatText(HitXHi) + " ]";
    text += " Scan X Hi=" + DefaultFloatText(ScanXHi);
    if (hitFound)
        text += "\n" + measIndent + " [ Hit  Y Lo=" + DefaultFloatText(HitYLo) + " ]";
    text += "\n" + measIndent + "Scan Y Lo=" + DefaultFloatText(ScanYLo);
    return text;
}

bool ReferenceMarkScanData_ThetaY2DScan::nextScanTrack(const PhysPosYTZ& currentYTZ, PhysPosYTZ& start, PhysPosYTZ& end,
                                                       int32_t& speedMode)
{
    const PhysPosYTZ nominal = mCenter.ytz();
    PhysPosYTZ current = currentYTZ;
    current.poseSelector = nominal.poseSelector;
    current.poseRange = nominal.poseRange;
    mCurrent.setYTZ(current);
    evaluate();
    start = current;

    PhysPosXYZ target;
    std::string trace;
    bool produced = false;
    if (mScanMode != RMSD_TY2D_UPDATE_SCAN)
    {
        speedMode = hitFound ? SPEED_POLYGON : SPEED_SEARCH;
        produced = hitFound ? polygonTrack(target, trace) : robustSearchTrack(target, trace);
    }
    else if (!hitFound)
    {
        speedMode = SPEED_SEARCH;
        double radius = 0.0;
        produced = ringSearchTrack(2.1 * TrackDistance, target, radius);
        target.z = mCenter.xyz().z;
        trace = "...Update searching: searchPatternPhase=" + std::to_string(mSearchPhase - 1) + ", radius=" +
                DefaultFloatText(radius);
    }
    else
    {
        speedMode = SPEED_UPDATE;
        produced = updatePatternTrack(target, trace);
    }
    if (produced)
    {
        target.poseSelector = POSE_YT_SPECIFIC;
        target.poseRange = nominal.poseRange;
        ClampXToToolRadius(target, mCurrent.tool(), mCurrent.rcp(), target.x);
        mCurrent.translateToYTZ(target, end);
        TRACE_STREAM(referenceMarkScanDataTrace, 1, trace);
        TRACE_STREAM(referenceMarkScanDataTrace, 1, TrackLine(start, end, speedMode));
    }
    traceLastTrack();
    return produced;
}

bool ReferenceMarkScanData_ThetaY2DScan::ringSearchTrack(double radiusLimit, PhysPosXYZ& target, double& radius)
{
    const uint32_t k = mSearchPointCount;
    const double angle = 2.0 * std::numbers::pi * (k % SearchPatternCornerCount) / SearchPatternCornerCount;
    radius = (k / SearchPatternCornerCount + 1) * TrackDistance;
    if (radius > radiusLimit)
        return false;
    mSearchPointCount = k + 1;
    const PhysPosXYZ center = mCenter.xyz();
    target.x = center.x + radius * std::cos(angle);
    target.y = center.y + radius * std::sin(angle);
    return true;
}

bool ReferenceMarkScanData_ThetaY2DScan::robustSearchTrack(PhysPosXYZ& target, std::string& trace)
{
    double radius = 0.0;
    bool produced = true;
    if (mSearchPhase == 0)
    {
        // Where the mark would lie for a tool 8 mm longer: a first move that comes at the mark from
        // outside.
        RTP tool = mCenter.tool();
        tool.Radius += extendedToolRadius;
        tool.Name += " radius extended";
        RobotCoordinateTranslation_Base extended(tool, mCenter.rcp());
        extended.translateToXYZ(mCenter.ytz(), target, false);
        mSearchPhase = 1;
    }
    else if (mSearchPhase == 1)
    {
        target = mCenter.xyz();
        mSearchPhase = 2;
    }
    else
    {
        produced = ringSearchTrack(SearchRangeRadius, target, radius);
    }
    target.z = mCenter.xyz().z;
    trace = "...Robust searching: searchPatternPhase=" + std::to_string(mSearchPhase - 1) + ", radius=" +
            DefaultFloatText(radius);
    return produced;
}

bool ReferenceMarkScanData_ThetaY2DScan::polygonTrack(PhysPosXYZ& target, std::string& trace)
{
    const uint32_t corners = ScanPolygonCornerCount;
    if (mPolygonCornersScanned >= corners + 1)
        return false;
    const double angle = 2.0 * std::numbers::pi * mNextPolygonCorner / corners;
    target.x = HitCenterX + ScanRangeRadius * std::cos(angle);
    target.y = HitCenterY + ScanRangeRadius * std::sin(angle);
    target.z = 0.0;
    ++mPolygonCornersScanned;
    mNextPolygonCorner = (mNextPolygonCorner + mPolygonStep) % corners;
    trace = "...Robust scanning: scanned corners/total corners to scan to=" + std::to_string(mPolygonCornersScanned - 1) +
            "/" + std::to_string(corners + 1);
    return true;
}

bool ReferenceMarkScanData_ThetaY2DScan::lastTrackFellOff()
{
    if (mTracks.empty())
        return false;
    const std::vector<ReflectionEdge>& edges = mTracks.back()->edges();
    return std::any_of(edges.begin(), edges.end(), [](const ReflectionEdge& edge) { return edge.rising == 0; });
}

bool ReferenceMarkScanData_ThetaY2DScan::updatePatternTrack(PhysPosXYZ& target, std::string& trace)
{
    const int32_t phase = mUpdatePhase;
    if (phase >= updatePhaseCount)
        return false;
    const bool bothEdges = mFoundPlusY != 0 && mFoundMinusY != 0;
    const double t = mUpdateStep;
    const double probe = mUpdateStepFraction * t;
    const double crossY = bothEdges ? 0.0 : -TrackDistance;
    double dx = 0.0;
    double dy = 0.0;
    int32_t next = phase + 1;
    switch (phase)
    {
    case 0:
        dy = ScanUpdatePattern_DeltaY = probe * ScanUpdatePattern_RangeIdx;
        break;
    case 1:
    case 5:
        if (lastTrackFellOff())
        {
            (phase == 1 ? mFoundPlusY : mFoundMinusY) = 1;
            next = phase + 1;
        }
        else if (ScanUpdatePattern_RangeIdx < maxUpdateRangeIdx)
        {
            ++ScanUpdatePattern_RangeIdx;
            next = phase - 1;
        }
        break;
    case 2:
    case 6:
        dy = ScanUpdatePattern_DeltaY;
        break;
    case 3:
        ScanUpdatePattern_RangeIdx = 1;
        break;
    case 4:
        dy = ScanUpdatePattern_DeltaY = -probe * ScanUpdatePattern_RangeIdx;
        break;
    case 7:
        break;
    case 8:
    case 10:
        dx = -t;
        dy = crossY;
        break;
    case 9:
        dx = t;
        dy = crossY;
        break;
    case 11:
        dx = t;
        dy = crossY;
        next = bothEdges ? updatePhaseCount : 12;
        break;
    default:  // 12 to 15: the line above the centre
        dx = (phase % 2 == 0) ? -t : t;
        dy = TrackDistance;
        break;
    }
    mUpdatePhase = next;
    const PhysPosXYZ center = mCenter.xyz();
    target.x = center.x + dx;
    target.y = center.y + dy;
    target.z = mCurrent.xyz().z;
    trace = "...Update scanning: scan-phase/total scan phases=" + std::to_string(phase) + "/" +
            std::to_string(updatePhaseCount) + ", ScanUpdatePattern_RangeIdx=" + std::to_string(ScanUpdatePattern_RangeIdx) +
            ", ScanUpdatePattern_DeltaY=" + DefaultFloatText(ScanUpdatePattern_DeltaY);
    return true;
}
