#include "TraceSignalProbe.h"

#include "BlockMap/BlockMap.h"
#include "OSUtil.h"

#include <vector>

namespace
{
struct Probes
{
    Mutex mutex;
    BlockMap<TraceSignalProbe*> byBlock GUARDED_BY(mutex);
};

Probes& probes()
{
    static Probes* theProbes = new Probes;
    return *theProbes;
}
}  // namespace

TraceSignalProbe* TraceSignalProbe::instance()
{
    Probes& all = probes();
    const int32_t block = OSUtil::GetCurrentBlock();
    MutexLock lock(all.mutex);
    if (!all.byBlock.Contains(block))
        all.byBlock.Insert(block, new TraceSignalProbe);
    return all.byBlock.Contains(block) ? all.byBlock.Get(block) : nullptr;
}

void TraceSignalProbe::destroyInstance()
{
    Probes& all = probes();
    const int32_t block = OSUtil::GetCurrentBlock();
    TraceSignalProbe* probe = nullptr;
    {
        MutexLock lock(all.mutex);
        if (!all.byBlock.Contains(block))
            return;
        probe = all.byBlock.Get(block);
        all.byBlock.Remove(block);
    }
    delete probe;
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
