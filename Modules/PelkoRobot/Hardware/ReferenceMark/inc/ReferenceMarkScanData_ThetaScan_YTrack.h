#pragma once

#include "ReferenceMarkScanData.h"

// The theta scan of a reference mark: sweeps of the arm angle over the expected mark on tracks of
// constant carriage Y, stepped outward in Y until the mark is bracketed, evaluated by the centre of mass
// of the reflections. Threads as its base.
class ReferenceMarkScanData_ThetaScan_YTrack : public ReferenceMarkScanData
{
public:
    ReferenceMarkScanData_ThetaScan_YTrack(const RobotCoordTrans_ReflectionSensorDetector& center, uint32_t searchMax,
                                           uint32_t hitMax, double yDistance, double thetaRange, double radiusNominal);
    ~ReferenceMarkScanData_ThetaScan_YTrack() override;

    ReferenceMarkScanData_ThetaScan_YTrack* asThetaScanYTrack() override { return this; }
    bool evaluate() override;
    std::string paramsText() override;
    std::string measText() override;

    // The next track: its Y and the theta sweep; false when the scan is complete.
    bool nextScanTrack(double& y, double& thetaStart, double& thetaEnd);
    void raiseSearchMax(uint32_t n);

    uint32_t trackCountSearchMax() const { return TrackCount_SearchMax; }
    uint32_t trackCountHitMax() const { return TrackCount_HitMax; }
    double yDistanceTrack() const { return Y_DistanceTrack; }
    double thetaRangeWidth() const { return mThetaRangeWidth; }
    double thetaRangeLo() const { return mThetaRangeLo; }
    double thetaRangeHi() const { return mThetaRangeHi; }

    // Results of evaluate.
    uint8_t centerOfMassValid = 0;
    RobotCoordTrans_ReflectionSensorDetector CenterOfMass;
    double thetaCenter = 0.0;
    double Y_DistanceTrackDynamic = 0.0;
    double ThetaScanRangeDynamic = 0.0;

private:
    uint32_t TrackCount_SearchMax;
    uint32_t TrackCount_HitMax;
    double Y_DistanceTrack;
    double mThetaRangeWidth;
    double mThetaRangeLo;
    double mThetaRangeHi;
    uint8_t mLastBlindStepUp = 1;
    double mYMax = 0.0;
    ReferenceMarkTrack* mTrackAtYMax = nullptr;
    double mYMin = 0.0;
    ReferenceMarkTrack* mTrackAtYMin = nullptr;
};
