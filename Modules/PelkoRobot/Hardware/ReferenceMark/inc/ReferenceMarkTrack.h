#pragma once

#include "Mutex.h"
#include "PhysPosYTZ.h"
#include "ReflectionEdge.h"
#include "ReflectionEdgeRaw.h"

#include <string>
#include <vector>

// One straight scan move of the reflection sensor with the edges it saw. The thread that executes the
// move owns the track; while the track is the active one (ReferenceMarkActiveTrack) the sensor's edge
// interrupt appends raw edges on its own thread, so the direction, the raw edges, their count and the
// stale flag are kept under the track's lock. The rest belongs to the owner alone.
class ReferenceMarkTrack
{
public:
    ReferenceMarkTrack(const PhysPosYTZ& start, const PhysPosYTZ& end);
    ReferenceMarkTrack(const ReferenceMarkTrack&) = delete;
    ReferenceMarkTrack& operator=(const ReferenceMarkTrack&) = delete;

    // The text above the lines of toCsv.
    static const char* csvHeader();

    void setDirection(int32_t direction);
    void setStaticReflectionStart(bool reflection) { mStaticReflectionStart = reflection ? 1 : 0; }
    void setStaticReflectionEnd(bool reflection) { mStaticReflectionEnd = reflection ? 1 : 0; }
    void setEnd(const PhysPosYTZ& end) { mEnd = end; }

    int32_t direction() const;
    bool staticReflectionStart() const { return mStaticReflectionStart != 0; }
    bool staticReflectionEnd() const { return mStaticReflectionEnd != 0; }
    PhysPosYTZ start() const { return mStart; }
    PhysPosYTZ end() const { return mEnd; }

    // Appends an edge in the track's current direction. Any thread.
    void addRawEdge(bool rising, int32_t thetaCounts, int32_t yCounts);
    int32_t pointCount() const;
    bool isHit() const { return pointCount() > 0; }
    std::vector<ReflectionEdgeRaw> rawEdges() const;

    // Converts the raw edges again when edges came since the last conversion.
    void updateEdges();
    // The edges of the last conversion, in recording order.
    const std::vector<ReflectionEdge>& edges() const { return mEdges; }

    // The track as one line under csvHeader, after updateEdges.
    std::string toCsv();

private:
    PhysPosYTZ mStart;
    PhysPosYTZ mEnd;
    uint8_t mStaticReflectionStart = 0;
    uint8_t mStaticReflectionEnd = 0;
    mutable Mutex mEdgeLock;
    int32_t mDirection GUARDED_BY(mEdgeLock) = 0;
    std::vector<ReflectionEdgeRaw> mRawEdges GUARDED_BY(mEdgeLock);
    int32_t mPointCount GUARDED_BY(mEdgeLock) = 0;
    uint8_t mEdgesStale GUARDED_BY(mEdgeLock) = 0;
    std::vector<ReflectionEdge> mEdges;
};
