#pragma once

#include "RobotCoordTrans_ReflectionSensorDetector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ReferenceMarkScanData_ThetaScan_YTrack;
class ReferenceMarkScanData_ThetaY2DScan;
class ReferenceMarkTrack;
class TextPlot;

// The scan of one reference mark: the expected position of the mark, the tracks scanned past it with
// their sensor edges, the counts over them, and the texts, traces and plot of the whole. The two scan
// kinds derive from it and add their track generators and evaluations; kind 0 is a plain record that
// generates nothing. Counts and results are brought up to date lazily, by evaluate. An object belongs
// to one thread at a time (the scan's executing thread); the sensor's edges reach the executing track
// through ReferenceMarkActiveTrack, never the tracks held here.
class ReferenceMarkScanData
{
public:
    static constexpr uint32_t KIND_PLAIN = 0;
    static constexpr uint32_t KIND_THETA_SCAN_YTRACK = 1;
    static constexpr uint32_t KIND_THETA_Y2D_SCAN = 2;

    ReferenceMarkScanData(uint32_t kind, const RobotCoordTrans_ReflectionSensorDetector& center, double radiusNominal);
    ReferenceMarkScanData(const ReferenceMarkScanData&) = delete;
    ReferenceMarkScanData& operator=(const ReferenceMarkScanData&) = delete;
    virtual ~ReferenceMarkScanData();

    virtual ReferenceMarkScanData_ThetaScan_YTrack* asThetaScanYTrack() { return nullptr; }
    virtual ReferenceMarkScanData_ThetaY2DScan* asThetaY2DScan() { return nullptr; }

    // Converts new edges and recounts; true when something was recomputed.
    virtual bool evaluate();

    virtual std::string paramsText();
    virtual std::string measText();
    virtual std::string measuredTracksText();
    virtual std::string lastMeasuredTrackText();

    // Lines of the trace scope "ReferenceMarkScanData".
    virtual void traceParams();
    virtual void traceLastTrack();
    virtual void traceAll();

    // The x-y plot of the scan in millimetres, 100 x 32 characters.
    virtual std::unique_ptr<TextPlot> buildGraph();
    virtual std::string graphLegendText();
    virtual void traceGraph();

    // The scan data owns the track from now on.
    void addTrack(std::unique_ptr<ReferenceMarkTrack> track);
    // The tracks in order, their edges converted.
    const std::vector<std::unique_ptr<ReferenceMarkTrack>>& tracks();
    // Converts the edges of every track when tracks were added since the last conversion.
    bool updateAllEdges();

    uint32_t kind() const { return mKind; }
    // A copy of the expected position of the mark.
    RobotCoordTrans_ReflectionSensorDetector center() const { return mCenter; }
    double radiusNominal() const { return mRadiusNominal; }
    uint32_t trackCountScanned() const { return mTrackCountScanned; }
    int32_t trackCountHit() const { return mTrackCountHit; }
    int32_t pointCountTotal() const { return mPointCountTotal; }

    // The sensor saw reflection at the nominal centre where the scan began; set by the executing device.
    uint8_t hit = 0;

protected:
    // The symbol of the track with the index: a to z, then A to Z, then a again.
    static char trackSymbol(size_t index);

    uint32_t mKind;
    RobotCoordTrans_ReflectionSensorDetector mCenter;
    double mRadiusNominal;
    std::vector<std::unique_ptr<ReferenceMarkTrack>> mTracks;
    uint32_t mTrackCountScanned = 0;
    uint8_t mTracksAdded = 0;
    uint8_t mCountsStale = 1;
    int32_t mTrackCountHit = 0;
    int32_t mPointCountTotal = 0;
};
