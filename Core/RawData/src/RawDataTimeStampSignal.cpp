/*
 * Signal that fetches a time stamp from the timer and owns it. A copy gets a stamp of its own, or
 * none if the source has none, and ReturnOrFree ends the signal.
 */
#include "RawDataTimeStampSignal.h"

#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RawDataTimeStampSignal, SigBase, SignalType::KIND_SIGNAL, "RawDataTimeStampSignal",
                    &newTypedObject<RawDataTimeStampSignal>)

RawDataTimeStampSignal::RawDataTimeStampSignal() = default;

RawDataTimeStampSignal::RawDataTimeStampSignal(const RawDataTimeStampSignal& other)
    : SigBase(other), returnPid(other.returnPid), forwardPid(other.forwardPid), advance(other.advance),
      timeStamp(other.timeStamp ? std::make_unique<RawDataTimeStamp>(*other.timeStamp) : nullptr)
{
}

RawDataTimeStampSignal::~RawDataTimeStampSignal() = default;

void RawDataTimeStampSignal::ReturnOrFree()
{
    if (returnPid != 0)
        Send(returnPid);
    else
        free();
}

// A missing stamp panics, so call this only after one is attached.
RawDataTimeStamp* RawDataTimeStampSignal::GetTimeStamp() const
{
    if (!timeStamp)
        PANIC("No timestamp attached");
    return timeStamp.get();
}
