#include "BedDevice.h"

#include "OpSeqAction.h"
#include "Trace.h"

namespace
{
// Registered by name before main, so that the shell finds it from the start.
TraceScope bedScope("RobotBed");
}  // namespace

TraceScope& BedDevice::traceScope()
{
    return bedScope;
}

BedDevice::BedDevice(const char* name, bool lockable, uint32_t channelCount)
    : OpSeqDeviceGeneric(false, channelCount, name, lockable, false)
{
}

void BedDevice::doAction(uint32_t channel, bool)
{
    TRACE_STREAM(traceScope(), 1, getName() << ": action refused, the device runs no jobs");
    finishAction(OpSeqAction::RE_ABORTED, channel);
}
