/*
 * Traces an ADC channel as a signal: the trace function parses a signal number and a channel,
 * creates a point for that channel, adds it to the shared probe and binds it to the signal by its
 * index. The converter is read each time makePoint runs.
 */
#include "TracePointADC.h"

#include "DiagADC.h"
#include "RawDataSignalService.h"
#include "SignalType.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceSignalProbe.h"

#include <string>

TYPED_OBJECT_DEFINE(TracePointADC, TracePointBase, SignalType::KIND_OTHER, "TracePointADC")

TracePointADC::TracePointADC(uint8_t channel)
    : TracePointBase("ADC_" + std::to_string(channel), Rational(1), ""), channel(channel)
{
}

RawDataItem* TracePointADC::makePoint(RawDataSignalService& rawData, uint16_t source)
{
    // A channel that DiagADC rejects yields the value 0, so a data item is still produced and
    // GetChannel is not called for it.
    const int32_t value = DiagADC::isChannel(channel) ? DiagADC::GetChannel(channel) : 0;
    return rawData.makeScaledInt32Point(source, value, getScale());
}

namespace
{
// Publishes a converter channel on a TP signal of the calling block's probe.
int traceChannel(StringTokenizer& arguments)
{
    unsigned signalNumber = 0;
    unsigned channel = 0;
    // The count comes first, so a missing argument is refused before it is parsed.
    if (arguments.Count() < 2 || !arguments.GetUnsigned(0, signalNumber) || !arguments.GetUnsigned(1, channel))
        return TraceFunction::PARAMETER_ERROR;
    auto* point = new TracePointADC(static_cast<uint8_t>(channel));
    TraceSignalProbe* probe = TraceSignalProbe::instance();
    probe->addTracePoint(point);
    (void)probe->assign(static_cast<int32_t>(signalNumber), point->getIndex());
    return TraceFunction::SUCCESS;
}

const TraceFunction traceChannelFunction(
    &traceChannel, "TPAdc(UInt16 TPSigNum, UInt32 channel) Assigns the Output of DiagADC::GetChannel(...) to the given TPSigNum");
}  // namespace
