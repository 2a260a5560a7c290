// The debug-shell commands of the combined-ramp device. Without the device both answer 1 and do nothing;
// the shutdown runs on the device's host thread, never beside the device's own supervision.
#include "BLDCCombinedRampMoveOpSeqDev.h"
#include "BLDCDeviceCallSig.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <algorithm>

namespace
{
constexpr int MIN_PERCENT = 1;
constexpr int MAX_PERCENT = 100;

int shutDown(StringTokenizer&)
{
    BLDCCombinedRampMoveOpSeqDev* device = BLDCCombinedRampMoveOpSeqDev::instance();
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    std::string text;
    return BLDCDeviceCallSig::call(
        *device,
        [device](std::string&) {
            device->shutDown();
            return TraceFunction::SUCCESS;
        },
        text);
}

int speedScale(StringTokenizer& arguments)
{
    BLDCCombinedRampMoveOpSeqDev* device = BLDCCombinedRampMoveOpSeqDev::instance();
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    int percent = 0;
    if (arguments.NextInt(percent))
    {
        device->setSpeedScale(std::clamp(percent, MIN_PERCENT, MAX_PERCENT) / 100.0);
        TRACE_FORCE_STREAM("set CRM SpeedScale=" << device->getSpeedScale() * 100 << "%");
    }
    else
    {
        TRACE_FORCE_STREAM("get CRM SpeedScale=" << device->getSpeedScale() * 100 << "%");
    }
    return TraceFunction::SUCCESS;
}

TraceFunction shutDownFunction(&shutDown, "BLDCCRM_ShutDown()");
TraceFunction speedScaleFunction(&speedScale, "BLDCCRM_SpeedScale(int speedScalePercent{0...100})");
}  // namespace
