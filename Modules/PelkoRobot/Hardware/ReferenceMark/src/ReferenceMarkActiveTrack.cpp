#include "ReferenceMarkActiveTrack.h"

#include "ReferenceMarkTrack.h"

ReferenceMarkActiveTrack::ReferenceMarkActiveTrack() = default;

ReferenceMarkActiveTrack::~ReferenceMarkActiveTrack() = default;

std::unique_ptr<ReferenceMarkTrack> ReferenceMarkActiveTrack::activate(std::unique_ptr<ReferenceMarkTrack> track)
{
    MutexLock lock(mLock);
    mTrack.swap(track);
    return track;
}

std::unique_ptr<ReferenceMarkTrack> ReferenceMarkActiveTrack::release()
{
    MutexLock lock(mLock);
    return std::move(mTrack);
}

ReferenceMarkTrack* ReferenceMarkActiveTrack::active() const
{
    MutexLock lock(mLock);
    return mTrack.get();
}

bool ReferenceMarkActiveTrack::addRawEdge(bool rising, int32_t thetaCounts, int32_t yCounts)
{
    MutexLock lock(mLock);
    if (!mTrack)
        return false;
    mTrack->addRawEdge(rising, thetaCounts, yCounts);
    return true;
}
