/*
 * Gives the bed devices a common trace scope and a default for jobs. A device that is to run jobs
 * must override doAction(), as the one here refuses them.
 */
#include "BedDevice.h"

#include "OpSeqAction.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <sstream>

BedDevice::BedDevice(const char* name, TraceScope& scope, bool lockable, uint32_t channelCount, bool keepsTotab,
                     bool queueForeignRequests)
    : OpSeqDeviceGeneric(queueForeignRequests, channelCount, name, lockable, keepsTotab), scope(scope)
{
}

int BedDevice::answerNotBuilt(const char* deviceName)
{
    TRACE_FORCE_STREAM(deviceName << ": the device is not built, the command is not run");
    return TraceFunction::PARAMETER_ERROR;
}

void BedDevice::doAction(uint32_t channel, bool)
{
    TRACE_STREAM(traceScope(), 1, getName() << ": action refused, the device runs no jobs");
    // The refused action is still finished, with RE_ABORTED as its result.
    finishAction(OpSeqAction::RE_ABORTED, channel);
}
