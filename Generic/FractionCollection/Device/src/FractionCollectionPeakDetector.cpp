#include "FractionCollectionPeakDetector.h"

#include <cmath>
#include <limits>

#include "EventController.h"
#include "FractionTrigger.h"
#include "OSUtilSignal.h"
#include "PeakDet_2DataSig.h"
#include "PeakDetectorParamsComplete.h"
#include "SignalType.h"
#include "ExternalTriggerSources.h"
#include "Trace.h"

TYPED_OBJECT_DEFINE(FractionCollectionPeakDetector, FractionCollectionExternalTriggerSource, SignalType::KIND_OTHER,
                    "FractionCollectionPeakDetector")

namespace
{
TraceScope& peakScope = ExternalTriggerSources::traceScope();

constexpr int32_t EVENT_BEGIN = 4790;
constexpr int32_t EVENT_END = 4791;

// value × factor truncated toward zero, saturated to the 32-bit range.
int32_t scaled(double value, double factor)
{
    const double product = std::trunc(value * factor);
    if (std::isnan(product))
        return 0;
    if (product >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (product <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);
}
}  // namespace

FractionCollectionPeakDetector::FractionCollectionPeakDetector(int32_t targetPid, uint16_t key, int32_t kind,
                                                               const std::string& name)
    : FractionCollectionExternalTriggerSource(targetPid, key, kind, name)
{
}

void FractionCollectionPeakDetector::resetPeakTimes()
{
    lastBeginOfPeak = 0;
    lastEndOfPeak = 0;
}

void FractionCollectionPeakDetector::eventFromRemotePeakDetector(int32_t signal, int32_t runTime, int32_t event)
{
    TRACE_STREAM(peakScope, 1,
                 "FractionCollectionPeakDetector::eventFromRemotePeakDetector(): " << getName() << " sig " << signal
                                                                                    << " ev " << event << " runTime "
                                                                                    << runTime << "msec");
    int32_t type = FractionTrigger::TRIG_TYPE_PDET_PRE_EOP;
    if (event == EVENT_BEGIN_OF_PEAK)
    {
        lastBeginOfPeak = runTime;
        lastEndOfPeak = 0;
        EventController::sendEvent('V', EVENT_BEGIN, runTime);
        type = FractionTrigger::TRIG_TYPE_PDET_BOP;
    }
    else
    {
        lastEndOfPeak = runTime;
        EventController::sendEvent('V', EVENT_END, runTime);
    }
    sendTrigger(type, runTime, runTime > 0 ? 1 : 0, signal);
}

void FractionCollectionPeakDetector::sendParameterToRemotePeakDetector(const PeakDetectorParamsComplete& parameters) const
{
    if (getKey() == 0)
    {
        TRACE_STREAM(peakScope, 1, "sendParameterToRemotePeakDetector(): not connected! " << getName());
        return;
    }
    TRACE_STREAM(peakScope, 1, "sendParameterToRemotePeakDetector(): " << getName());
    auto* data = new PeakDet_2DataSig();
    data->rsid = getKey();
    data->mode = static_cast<uint16_t>(parameters.getMode());
    data->signalId = static_cast<uint32_t>(parameters.getSignal()) & 0xFFFFu;
    data->threshold = static_cast<uint32_t>(scaled(parameters.getThreshold(), 1000.0));
    data->upslope = scaled(parameters.getUpSlope(), 100.0);
    data->downslope = static_cast<uint32_t>(scaled(parameters.getDownSlope(), 100.0));
    data->upperThreshold = static_cast<uint32_t>(scaled(parameters.getUpperThreshold(), 1000.0));
    data->timeout =
        parameters.getMaxPeakDurationMode() != 0 ? scaled(parameters.getMaxPeakDuration(), 1000.0) : 0;
    OSUtil::Send(data, getTargetPid());
}
