/*
 * Lends out a fixed stock of point signals made up front, so that Take allocates none and gives
 * null when the stock is out. GiveBack returns a signal together with its points for reuse.
 */
#include "RawDataPointSignalPool.h"

#include "OSUtilProcessInfo.h"
#include "RawDataPointSignal.h"
#include "Trace.h"

namespace
{
TraceScope poolScope("RawDataPointSignalPool");
}  // namespace

RawDataPointSignalPool::RawDataPointSignalPool(size_t size) : size(size)
{
    idle.reserve(size);
    for (size_t count = 0; count < size; ++count)
        idle.push_back(new RawDataPointSignal());
}

RawDataPointSignalPool::~RawDataPointSignalPool()
{
    for (RawDataPointSignal* signal : idle)
        signal->free();
}

RawDataPointSignal* RawDataPointSignalPool::Take()
{
    if (idle.empty())
    {
        ++lostSamples;
        // Only the first loss in a row is traced here; after three losses the next successful Take
        // reports 3 and restarts the count.
        if (lostInRun++ == 0)
            TRACE_STREAM(poolScope, 1, "Raw-data points lost: every point signal is on its way to the manager");
        return nullptr;
    }
    if (lostInRun > 0)
    {
        TRACE_STREAM(poolScope, 1, "Raw-data points of " << lostInRun << " samples lost");
        lostInRun = 0;
    }
    RawDataPointSignal* signal = idle.back();
    idle.pop_back();
    signal->SetReturnPid(OSUtil::GetCurrentPid());
    return signal;
}

void RawDataPointSignalPool::GiveBack(RawDataPointSignal* signal)
{
    // A signal beyond the stock's size is freed, so idle never outgrows its reserved room.
    if (idle.size() >= size)
    {
        signal->free();
        return;
    }
    signal->KeepItemsForRefill();
    idle.push_back(signal);
}
