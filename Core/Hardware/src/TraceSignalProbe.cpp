#include "TraceSignalProbe.h"

#include "BlockInstances.h"
#include "ListSignal.h"

#include <vector>

namespace
{
BlockInstances<TraceSignalProbe>& probes()
{
    static auto* theProbes = new BlockInstances<TraceSignalProbe>;
    return *theProbes;
}
}  // namespace

TraceSignalProbe* TraceSignalProbe::instance()
{
    return probes().forCurrentBlock([] { return new TraceSignalProbe; });
}

void TraceSignalProbe::destroyInstance()
{
    delete probes().takeForCurrentBlock();
}

void TraceSignalProbe::addInt32TracePoint(const std::string& prefix, const std::string& name, const int32_t* address)
{
    MutexLock lock(mutex);
    tracePoints.push_back(TracePointInt32{prefix + name, address, tracePointCount++});
}

void TraceSignalProbe::removeTracePoints(const int32_t* address)
{
    MutexLock lock(mutex);
    std::erase_if(tracePoints, [&](const TracePointInt32& point) { return point.address == address; });
}

bool TraceSignalProbe::findTracePoint(const std::string& name, TracePointInt32& point) const
{
    MutexLock lock(mutex);
    for (const TracePointInt32& candidate : tracePoints)
    {
        if (candidate.name == name)
        {
            point = candidate;
            return true;
        }
    }
    return false;
}

void TraceSignalProbe::ListInfos(ListSignal& list) const
{
    MutexLock lock(mutex);
    for (const TracePointInt32& point : tracePoints)
        list.addLine(std::to_string(point.index) + "," + point.name);
}

void TraceSignalProbe::ListTracePoints(ListSignal& list) const
{
    MutexLock lock(mutex);
    for (const TracePointInt32& point : tracePoints)
        list.addLine(std::to_string(point.index) + "," + point.name + ",INT32");
}
