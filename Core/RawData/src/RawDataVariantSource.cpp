/*
 * Sends variant values as points of one source, with the descriptions needed to read them. The
 * constructor announces the source to the manager, and SendPoint sends a new description ahead of
 * a point whose layout differs from the last.
 */
#include "RawDataVariantSource.h"

#include "CAVariant.h"
#include "RawDataEndSignal.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataPointVariant.h"
#include "SignalHandle.h"

namespace
{
void sendDescription(std::unique_ptr<RawDataInfo> description, int32_t managerPid)
{
    SignalHandle<RawDataPointInfoSignal> signal(new RawDataPointInfoSignal());
    signal->SetInfo(std::move(description));
    signal.release()->Send(managerPid);
}
}  // namespace

RawDataVariantSource::RawDataVariantSource(uint16_t source, const std::string& name, int32_t timerPid,
                                           int32_t managerPid, Rational timeBase, int32_t stopSourceReceiver)
    : sourceNumber(source), timerPid(timerPid), managerPid(managerPid), reference(source, timeBase, false)
{
    auto description = std::make_unique<RawDataVariantInfo>(source, timeBase, false);
    description->SetName(name);
    // A receiver of -1 means that there is none.
    if (stopSourceReceiver != -1)
    {
        description->SetStopSourceReceiver(stopSourceReceiver);
        startedInvisible = true;
    }
    sendDescription(std::move(description), managerPid);
}

void RawDataVariantSource::SendPoint(const CAVariant& value, std::unique_ptr<RawDataTimeStamp> stamp)
{
    // The run data names the new description after the source.
    if (reference.UpdateLayout(value))
        sendDescription(std::make_unique<RawDataVariantInfo>(reference), managerPid);
    // Any changed description has already gone to the manager, so it was sent before the point
    // that needs it.
    SignalHandle<RawDataPointSignal> signal(new RawDataPointSignal());
    signal->AppendItem(std::make_unique<RawDataPointVariant>(sourceNumber, value));
    signal->SetForwardPid(managerPid);
    // Without a stamp the point goes by way of the timer, which adds one and forwards it to
    // managerPid; with one it goes straight there.
    if (!stamp)
    {
        signal.release()->Send(timerPid);
        return;
    }
    signal->AttachTimeStampToAll(*stamp);
    signal.release()->Send(managerPid);
}

// Travels through the timer like points without a stamp, so it follows them on the same path.
void RawDataVariantSource::SendEnd(int32_t value)
{
    SignalHandle<RawDataEndSignal> signal(new RawDataEndSignal(false, sourceNumber, value));
    signal->SetForwardPid(managerPid);
    signal.release()->Send(timerPid);
}
