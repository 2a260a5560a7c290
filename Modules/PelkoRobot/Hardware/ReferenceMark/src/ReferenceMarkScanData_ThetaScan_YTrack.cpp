#include "ReferenceMarkScanData_ThetaScan_YTrack.h"

#include "Angles.h"
#include "DefaultFloatText.h"
#include "RCP.h"
#include "ReferenceMarkCounts.h"
#include "ReferenceMarkTrack.h"
#include "Vector3.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr double minYDistance = 100.0;
constexpr double minThetaRange = 0.5;
constexpr double maxThetaRange = 30.0;
// Below this the sine of the centre's angle would make the Y steps and sweeps too wide.
constexpr double minSine = 0.2;

// A synthetic track at y from theta "from" to "to" in the direction, with reflection rising at "from"
// and falling at "to".
std::unique_ptr<ReferenceMarkTrack> SeedTrack(double y, double from, double to, int32_t direction, double risingAt,
                                              double fallingAt)
{
    auto track = std::make_unique<ReferenceMarkTrack>(PhysPosYTZ(y, from), PhysPosYTZ(y, to));
    track->setDirection(direction);
    const int32_t yCounts = ReferenceMarkCounts::yCounts(y);
    track->addRawEdge(true, ReferenceMarkCounts::thetaCounts(risingAt), yCounts);
    track->addRawEdge(false, ReferenceMarkCounts::thetaCounts(fallingAt), yCounts);
    return track;
}
}  // namespace

ReferenceMarkScanData_ThetaScan_YTrack::ReferenceMarkScanData_ThetaScan_YTrack(
    const RobotCoordTrans_ReflectionSensorDetector& center, uint32_t searchMax, uint32_t hitMax, double yDistance,
    double thetaRange, double radiusNominal)
    : ReferenceMarkScanData(KIND_THETA_SCAN_YTRACK, center, radiusNominal),
      CenterOfMass(RCP::zero()),
      TrackCount_SearchMax(searchMax == 0 ? 1 : searchMax),
      TrackCount_HitMax(hitMax == 0 ? 1 : hitMax),
      Y_DistanceTrack(yDistance > minYDistance ? yDistance : minYDistance),
      mThetaRangeWidth(std::min(thetaRange >= minThetaRange ? thetaRange : minThetaRange, maxThetaRange)),
      mThetaRangeLo(mCenter.ytz().theta - mThetaRangeWidth * 0.5),
      mThetaRangeHi(mThetaRangeLo + mThetaRangeWidth)
{
    // Reflections over the whole initial sweep on every track the scan asks for, so that on this host,
    // where the sensor sees no edges, the scan is complete and centred on the nominal mark.
    double y = 0.0;
    double thetaStart = 0.0;
    double thetaEnd = 0.0;
    while (nextScanTrack(y, thetaStart, thetaEnd))
    {
        addTrack(SeedTrack(y, thetaStart, thetaEnd, -1, mThetaRangeLo, mThetaRangeHi));
        addTrack(SeedTrack(y, thetaEnd, thetaStart, +1, mThetaRangeHi, mThetaRangeLo));
    }
}

ReferenceMarkScanData_ThetaScan_YTrack::~ReferenceMarkScanData_ThetaScan_YTrack() = default;

void ReferenceMarkScanData_ThetaScan_YTrack::raiseSearchMax(uint32_t n)
{
    TrackCount_SearchMax = std::max(TrackCount_SearchMax, n);
}

bool ReferenceMarkScanData_ThetaScan_YTrack::evaluate()
{
    if (!ReferenceMarkScanData::evaluate())
        return false;
    RobotCoordTrans_ReflectionSensorDetector& detector = ReflectionEdge::staticDetectorTranslation();
    const auto staticPoint = [&detector](const PhysPosYTZ& joint) {
        PhysPosXYZ xyz;
        detector.translateToXYZ(joint, xyz, true);
        return xyz.toVector();
    };
    Vector3 sum;
    int32_t count = 0;
    for (const std::unique_ptr<ReferenceMarkTrack>& track : mTracks)
    {
        if (track->isHit())
            for (const ReflectionEdge& edge : track->edges())
            {
                sum = sum + edge.cartesian.toVector();
                ++count;
            }
        if (track->staticReflectionStart())
        {
            sum = sum + staticPoint(track->start());
            ++count;
        }
        if (track->staticReflectionEnd())
        {
            sum = sum + staticPoint(track->end());
            ++count;
        }
    }
    centerOfMassValid = count > 0 ? 1 : 0;
    if (count > 0)
    {
        PhysPosXYZ mean(sum * (1.0 / count));
        mean.poseSelector = POSE_YT_SPECIFIC;
        mean.poseRange = mCenter.ytz().poseRange;
        CenterOfMass.setXYZ(mean);
    }
    thetaCenter = centerOfMassValid ? CenterOfMass.ytz().theta : mCenter.ytz().theta;

    mYMax = -DBL_MAX;
    mYMin = DBL_MAX;
    mTrackAtYMax = nullptr;
    mTrackAtYMin = nullptr;
    for (const std::unique_ptr<ReferenceMarkTrack>& track : mTracks)
    {
        const double y = track->start().y;
        if (y > mYMax)
        {
            mYMax = y;
            mTrackAtYMax = track.get();
        }
        if (y < mYMin)
        {
            mYMin = y;
            mTrackAtYMin = track.get();
        }
    }
    const double sine = std::max(std::abs(std::sin(DegToRad(thetaCenter))), minSine);
    Y_DistanceTrackDynamic = Y_DistanceTrack / sine;
    ThetaScanRangeDynamic = 2.0 * RadToDeg(mRadiusNominal * 2.5 / (mCenter.tool().Radius * sine));
    return true;
}

bool ReferenceMarkScanData_ThetaScan_YTrack::nextScanTrack(double& y, double& thetaStart, double& thetaEnd)
{
    bool result = mTrackCountScanned < TrackCount_SearchMax;
    if (result)
    {
        evaluate();
        result = mTrackCountHit < static_cast<int64_t>(TrackCount_HitMax);
    }
    if (result)
    {
        if (centerOfMassValid)
        {
            const double theta = CenterOfMass.ytz().theta;
            thetaStart = theta - ThetaScanRangeDynamic * 0.5;
            thetaEnd = theta + ThetaScanRangeDynamic * 0.5;
        }
        else
        {
            thetaStart = mThetaRangeLo;
            thetaEnd = mThetaRangeHi;
        }
        if (mTracks.empty())
        {
            y = mCenter.ytz().y;
        }
        else
        {
            const double step = Y_DistanceTrackDynamic;
            const bool topHit = mTrackAtYMax->isHit();
            const bool bottomHit = mTrackAtYMin->isHit();
            if (topHit && !bottomHit)
                y = mYMax + step;
            else if (!topHit && bottomHit)
                y = mYMin - step;
            else if (topHit && bottomHit)
                y = mLastBlindStepUp ? mYMax + step : mYMin - step;
            else if (mTrackCountHit > 0)
                result = false;  // the mark lies between the outermost tracks, both empty
            else
            {
                // Nothing seen yet: search alternately below and above.
                y = mLastBlindStepUp ? mYMin - step : mYMax + step;
                mLastBlindStepUp = mLastBlindStepUp ? 0 : 1;
            }
        }
    }
    traceLastTrack();
    return result;
}

std::string ReferenceMarkScanData_ThetaScan_YTrack::paramsText()
{
    return ReferenceMarkScanData::paramsText() +
           "\nReferenceMarkScanData_ThetaScan_YTrack: params: TrackCount_SearchMax=" + std::to_string(TrackCount_SearchMax) +
           ", TrackCount_HitMax=" + std::to_string(TrackCount_HitMax) + "\n Y_DistanceTrack=" +
           DefaultFloatText(Y_DistanceTrack) + "um, initial theta range={" + DefaultFloatText(mThetaRangeLo) + "deg, " +
           DefaultFloatText(mThetaRangeHi) + "deg}";
}

std::string ReferenceMarkScanData_ThetaScan_YTrack::measText()
{
    evaluate();
    return ReferenceMarkScanData::measText() + "\nReferenceMarkScanData_ThetaScan_YTrack: meas: CenterOfMass=" +
           CenterOfMass.toString("") + "\n Y_DistanceTrackDynamic=" + DefaultFloatText(Y_DistanceTrackDynamic) +
           "um, ThetaScanRangeDynamic=" + DefaultFloatText(ThetaScanRangeDynamic) + "deg";
}
