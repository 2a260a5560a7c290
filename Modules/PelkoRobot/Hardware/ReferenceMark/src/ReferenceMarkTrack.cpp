/*
 * Records the reflection edges of one track and prints them as a CSV line. The feeding side
 * appends raw motor counts under mEdgeLock. The reading side converts them later in updateEdges,
 * which toCsv calls before it prints. A stale flag links the two, so edges already converted are
 * not converted again.
 */
#include "ReferenceMarkTrack.h"

#include "DefaultFloatText.h"

ReferenceMarkTrack::ReferenceMarkTrack(const PhysPosYTZ& start, const PhysPosYTZ& end) : mStart(start), mEnd(end) {}

const char* ReferenceMarkTrack::csvHeader()
{
    return "point_count,y_start,theta_start,refl_start[+,_],y_end,theta_end,refl_end[-,_] ( ,dir[CCW/CW},type[@,|],y,theta )*";
}

void ReferenceMarkTrack::setDirection(int32_t direction)
{
    MutexLock lock(mEdgeLock);
    mDirection = direction;
}

int32_t ReferenceMarkTrack::direction() const
{
    MutexLock lock(mEdgeLock);
    return mDirection;
}

void ReferenceMarkTrack::addRawEdge(bool rising, int32_t thetaCounts, int32_t yCounts)
{
    MutexLock lock(mEdgeLock);
    // The edge keeps the direction in force when it arrives, so a later setDirection affects only
    // the edges that follow.
    mRawEdges.push_back(ReflectionEdgeRaw{mDirection, static_cast<uint8_t>(rising ? 1 : 0), thetaCounts, yCounts});
    ++mPointCount;
    mEdgesStale = 1;
}

int32_t ReferenceMarkTrack::pointCount() const
{
    MutexLock lock(mEdgeLock);
    return mPointCount;
}

std::vector<ReflectionEdgeRaw> ReferenceMarkTrack::rawEdges() const
{
    MutexLock lock(mEdgeLock);
    return mRawEdges;
}

void ReferenceMarkTrack::updateEdges()
{
    std::vector<ReflectionEdgeRaw> raw;
    {
        MutexLock lock(mEdgeLock);
        if (mEdgesStale == 0)
            return;
        raw = mRawEdges;
        // Cleared in the same locked section as the copy: an edge arriving after it sets the flag
        // again and is converted by the next call.
        mEdgesStale = 0;
    }
    // Converted outside the lock: the conversion goes through the motors and the translation, and the
    // sensor interrupt must never wait for them.
    mEdges.clear();
    mEdges.reserve(raw.size());
    for (const ReflectionEdgeRaw& edge : raw)
        mEdges.emplace_back(edge);
}

std::string ReferenceMarkTrack::toCsv()
{
    updateEdges();
    std::string text = std::to_string(pointCount()) + "," + DefaultFloatText(mStart.y) + "," +
                       DefaultFloatText(mStart.theta) + "," + (mStaticReflectionStart ? "+" : "_") + "," +
                       DefaultFloatText(mEnd.y) + "," + DefaultFloatText(mEnd.theta) + "," +
                       (mStaticReflectionEnd ? "-" : "_");
    for (const ReflectionEdge& edge : mEdges)
    {
        // Only -1 prints as CCW; every other value, 0 included, prints as CW.
        text += edge.direction == -1 ? ", CCW" : ", CW";
        text += edge.rising ? ",@" : ",|";
        text += "," + DefaultFloatText(edge.joint.y) + "," + DefaultFloatText(edge.joint.theta);
    }
    return text;
}
