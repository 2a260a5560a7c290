/*
 * Translates between one client connection's message units and the ticks and absorbance units of
 * the detectors. ReceiveParameter scales a parameter message and loads it into the detector passed
 * in, and sendEvent turns a detector event into a message for the remote handler. On service 1 the
 * active flag, set by the first and read by the second, decides whether events go out.
 */
#include "RemotePeakDetector.h"

#include "OSUtilSignal.h"
#include "PeakAlgorithm.h"
#include "PeakDetDataSig.h"
#include "PeakDet_2EventSig.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope clientScope("RemotePeakDetector");

constexpr int32_t SERVICE_PEAK_DETECTION = 1;
}  // namespace

RemotePeakDetector::RemotePeakDetector(int32_t remoteHandler, uint16_t rsid, int32_t serviceIndex,
                                       const Rational& timeBase)
    : remoteHandler(remoteHandler), rsid(rsid), serviceIndex(serviceIndex), timeBase(timeBase)
{
}

RemotePeakDetector::~RemotePeakDetector() = default;

// The detector belongs to a signal, not to this connection, so parameters loaded here also shape
// the events other connections receive.
void RemotePeakDetector::ReceiveParameter(PeakAlgorithm& detector, const PeakDetDataSig& message)
{
    const int32_t code = message.mode;
    // Code 0 stops the events of a service 1 connection and leaves the detector's parameters as
    // they are.
    if (code == 0)
    {
        if (serviceIndex == SERVICE_PEAK_DETECTION)
            active = false;
        return;
    }
    if (code == PeakDetDataSig::MODE_WITH_WORD)
        return;
    // A code above 3 becomes mode 0, in which PeakAlgorithm returns no events.
    const int32_t mode = code <= 3 ? code : 0;
    if (serviceIndex == SERVICE_PEAK_DETECTION)
        active = true;
    // The words travel as unsigned or signed 32 bits; threshold, down-slope and upper threshold are
    // signed, up-slope and time-out unsigned.
    const auto threshold = static_cast<int32_t>(message.threshold);
    const auto upSlope = static_cast<uint32_t>(message.upslope);
    const auto downSlope = static_cast<int32_t>(message.downslope);
    const auto upperThreshold = static_cast<int32_t>(message.upperThreshold);
    const auto timeout = static_cast<uint32_t>(message.timeout);
    // Slopes arrive per second but are compared per tick, hence the factor: with a time base of
    // 1/100 an up-slope word of 200 is 0.002 AU/s and becomes 0.00002 AU per tick.
    const double seconds = timeBase.ToDouble();
    // Milliseconds to ticks, truncated: ms * denominator / (numerator * 1000), exact in 64 bits.
    const int64_t timeoutTicks = timeBase.Numerator() == 0
                                     ? 0
                                     : static_cast<int64_t>(timeout) * timeBase.Denominator() /
                                           (static_cast<int64_t>(timeBase.Numerator()) * 1000);
    TRACE_PRINTF(clientScope, 1,
                 "RemotePeakDetector::ReceiveParameter(): RSId %u, %s, mode %d, Thrs %.3fmAU, upslope %.2fmAU/sec, "
                 "downlope %.2fmAU/sec, upperThrs %.3fmAU, Timeout %umsec",
                 static_cast<unsigned>(rsid), serviceIndex == SERVICE_PEAK_DETECTION ? "PeakDet" : "PeakDet_2", code,
                 threshold / 1000.0, upSlope / 100.0, downSlope / 100.0, upperThreshold / 1000.0,
                 static_cast<unsigned>(timeout));
    // The service index doubles as the time-out mode: with 2 the detector stays in the peak after
    // PE_CANCEL, otherwise it returns to the baseline.
    detector.setParameters(mode, threshold / 1000000.0, upperThreshold / 1000000.0, seconds * (upSlope / 100000.0),
                           seconds * (downSlope / 100000.0), timeoutTicks, serviceIndex);
}

void RemotePeakDetector::sendEvent(int32_t signalId, bool isPrimary, int32_t event, int64_t eventTime) const
{
    if (event == 0)
        return;
    // Service 1 carries events of the primary signal while active; the other connections get those
    // of every signal.
    if (serviceIndex == SERVICE_PEAK_DETECTION && !(active && isPrimary))
        return;
    auto* message = new PeakDet_2EventSig();
    message->signalId = static_cast<uint32_t>(signalId);
    message->event = static_cast<uint16_t>(event);
    // Ticks to milliseconds, truncated: ticks * 1000 * numerator / denominator; -1 for no time.
    const int64_t ms = eventTime <= 0 ? -1
                                      : eventTime * 1000 * static_cast<int64_t>(timeBase.Numerator()) /
                                            static_cast<int64_t>(timeBase.Denominator());
    // A negative time travels as its 32-bit pattern: -1 becomes 4294967295, and a cast to int32_t
    // restores it.
    message->eventTime = static_cast<uint32_t>(static_cast<int32_t>(ms));
    message->rsid = rsid;
    OSUtil::Send(message, remoteHandler);
}
