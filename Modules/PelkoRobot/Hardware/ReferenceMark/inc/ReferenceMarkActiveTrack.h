#pragma once

#include "Mutex.h"

#include <cstdint>
#include <memory>

class ReferenceMarkTrack;

// The track that the sensor's edges go to while a scan move runs. The thread executing the move makes a
// track active and takes it back before it hands it to the scan data or frees it; the sensor's edge
// interrupt feeds edges through here on its own thread. The pointer is held under a lock that both sides
// take, so an edge goes either into the active track or, with none active, nowhere, and never into a
// track that was taken back. Any thread.
class ReferenceMarkActiveTrack
{
public:
    // Out of line, so that an owner needs no definition of the track.
    ReferenceMarkActiveTrack();
    ~ReferenceMarkActiveTrack();

    // The track receives the edges from now; one that was active before is given back.
    std::unique_ptr<ReferenceMarkTrack> activate(std::unique_ptr<ReferenceMarkTrack> track);
    // Ends the recording; the caller owns the track again (null when none was active).
    std::unique_ptr<ReferenceMarkTrack> release();
    // The active track, or null, for the executing thread to set direction and flags on; only that
    // thread may use it, and only until it releases the track.
    ReferenceMarkTrack* active() const;

    // Appends the edge to the active track; false when none is active and the edge was not recorded.
    bool addRawEdge(bool rising, int32_t thetaCounts, int32_t yCounts);

private:
    mutable Mutex mLock;
    std::unique_ptr<ReferenceMarkTrack> mTrack GUARDED_BY(mLock);
};
