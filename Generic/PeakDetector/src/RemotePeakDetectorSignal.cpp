/*
 * Carries one instant's values from the sender to the detector process: setValue fills the map
 * before sending, and getPoint reads one signal's value with the time common to all.
 */
#include "RemotePeakDetectorSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemotePeakDetectorSignal, SigBase, SignalType::KIND_SIGNAL, "RemotePeakDetectorSignal")

RemotePeakDetectorSignal::RemotePeakDetectorSignal(const RawDataTimeStamp& stamp) : stamp(stamp) {}

RemotePeakDetectorSignal::~RemotePeakDetectorSignal() = default;

void RemotePeakDetectorSignal::setValue(int32_t signalId, double value)
{
    values[signalId] = value;
}

RemotePeakDetectorSignal::Point RemotePeakDetectorSignal::getPoint(int32_t signalId) const
{
    // An id without a value gives found false and 0.0, but the time is filled in either way.
    Point point;
    // A stamp of no run (run id 0) carries no run time.
    point.time = stamp.GetRunId() != 0 ? stamp.GetRunTicks() : -1;
    if (const auto found = values.find(signalId); found != values.end())
    {
        point.found = true;
        point.value = found->second;
    }
    return point;
}
