#pragma once

#include "Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

class ListSignal;

// The trace-signal probe of a block, the least form: modules publish named trace points that read one
// 32-bit variable of theirs. Sampling them into trace signals is not part of it; the points can be
// found by name.
//
// Any process of the block adds, removes and finds points; reading a point's variable is the reader's
// affair with the variable's owner.
class TraceSignalProbe
{
public:
    // A trace point that reads a signed 32-bit variable.
    struct TracePointInt32
    {
        std::string name;
        const int32_t* address;
        int32_t index;
    };

    // The calling block's probe, made on first use.
    static TraceSignalProbe* instance();
    // Deletes the calling block's probe with its points, if it has one.
    static void destroyInstance();

    // Adds a point named prefix + name that reads the variable at address; its index is the number of
    // points added before.
    void addInt32TracePoint(const std::string& prefix, const std::string& name, const int32_t* address);
    // Removes the points that read the variable at address (its owner is going).
    void removeTracePoints(const int32_t* address);
    // A copy of the point of that name; false when there is none.
    bool findTracePoint(const std::string& name, TracePointInt32& point) const;
    // One line per point, in the order they were added: its index, ",", its name.
    void ListInfos(ListSignal& list) const;
    // One line per point for "TPLIST": its index, ",", its name, ",", the kind of value it reads.
    void ListTracePoints(ListSignal& list) const;

private:
    TraceSignalProbe() = default;

    mutable Mutex mutex;
    std::vector<TracePointInt32> tracePoints GUARDED_BY(mutex);
    int32_t tracePointCount GUARDED_BY(mutex) = 0;
};
