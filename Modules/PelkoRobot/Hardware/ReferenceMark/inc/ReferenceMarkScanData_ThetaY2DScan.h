#pragma once

#include "ReferenceMarkScanData.h"

// The two-dimensional scan of a reference mark: straight joint-space tracks of the detector, first on
// search rings around the expected mark, then, once reflections were seen, a star polygon around their
// centre (robust mode) or a fixed pattern around the nominal centre (update mode). Evaluated into the
// Cartesian bounding boxes of everything scanned and of the reflections. Threads as its base.
class ReferenceMarkScanData_ThetaY2DScan : public ReferenceMarkScanData
{
public:
    static constexpr uint32_t RMSD_TY2D_ROBUST_SCAN = 0;
    static constexpr uint32_t RMSD_TY2D_UPDATE_SCAN = 1;

    // Speed modes of the returned tracks.
    static constexpr int32_t SPEED_SEARCH = 0;
    static constexpr int32_t SPEED_POLYGON = 1;
    static constexpr int32_t SPEED_UPDATE = 2;

    ReferenceMarkScanData_ThetaY2DScan(const RobotCoordTrans_ReflectionSensorDetector& center, double radiusNominal,
                                       uint32_t scanMode, uint32_t polygonCorners, double scanRangeFactor,
                                       uint32_t searchCorners, double trackDistance, double searchRangeFactor,
                                       double updateFactor);
    ~ReferenceMarkScanData_ThetaY2DScan() override;

    ReferenceMarkScanData_ThetaY2DScan* asThetaY2DScan() override { return this; }
    bool evaluate() override;
    std::string paramsText() override;
    std::string measText() override;

    // The next move from the current position, or false when the scan is complete.
    bool nextScanTrack(const PhysPosYTZ& currentYTZ, PhysPosYTZ& start, PhysPosYTZ& end, int32_t& speedMode);

    uint32_t scanMode() const { return mScanMode; }
    uint32_t scanPolygonCornerCount() const { return ScanPolygonCornerCount; }
    uint32_t searchPatternCornerCount() const { return SearchPatternCornerCount; }
    double trackDistance() const { return TrackDistance; }
    double scanRangeRadius() const { return ScanRangeRadius; }
    double searchRangeRadius() const { return SearchRangeRadius; }
    double updateStep() const { return mUpdateStep; }
    uint32_t polygonStep() const { return mPolygonStep; }
    uint32_t nextPolygonCorner() const { return mNextPolygonCorner; }
    int32_t updatePhase() const { return mUpdatePhase; }
    uint32_t scanUpdatePatternRangeIdx() const { return ScanUpdatePattern_RangeIdx; }
    double scanUpdatePatternDeltaY() const { return ScanUpdatePattern_DeltaY; }
    bool foundMinusY() const { return mFoundMinusY != 0; }
    bool foundPlusY() const { return mFoundPlusY != 0; }

    // Results of evaluate.
    uint8_t hitFound = 0;
    double HitCenterX = 0.0;
    double HitCenterY = 0.0;
    double ScanXLo = 0.0, ScanXHi = 0.0, ScanYLo = 0.0, ScanYHi = 0.0;
    double HitXLo = 0.0, HitXHi = 0.0, HitYLo = 0.0, HitYHi = 0.0;

private:
    bool robustSearchTrack(PhysPosXYZ& target, std::string& trace);
    bool ringSearchTrack(double radiusLimit, PhysPosXYZ& target, double& radius);
    bool polygonTrack(PhysPosXYZ& target, std::string& trace);
    bool updatePatternTrack(PhysPosXYZ& target, std::string& trace);
    bool lastTrackFellOff();

    uint32_t mScanMode;
    uint32_t ScanPolygonCornerCount = 0;
    double mScanRangeFactor;
    uint32_t SearchPatternCornerCount;
    double TrackDistance;
    double mSearchRangeFactor;
    double mUpdateFactor;
    double SearchRangeRadius;
    double ScanRangeRadius;
    uint32_t mPolygonStep = 0;
    RobotCoordTrans_ReflectionSensorDetector mCurrent;
    uint32_t mNextPolygonCorner = 0;
    uint32_t mPolygonCornersScanned = 0;
    int32_t mSearchPhase = 0;
    uint32_t mSearchPointCount = 0;
    double mUpdateStep;
    double mUpdateStepFraction = 0.2;
    int32_t mUpdatePhase = 0;
    uint32_t ScanUpdatePattern_RangeIdx = 1;
    double ScanUpdatePattern_DeltaY = 0.0;
    uint8_t mFoundMinusY = 0;
    uint8_t mFoundPlusY = 0;
};
