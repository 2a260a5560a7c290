#include "TimeOverSignal.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TimeOverSignal, SigBase, SignalType::KIND_SIGNAL, "TimeOverSignal")

TimeOverSignal::TimeOverSignal(uint32_t cookie, IntervalTimer* timer, uint32_t time, uint32_t count)
    : mCookie(cookie), mTimer(timer), mTime(time), mTimeOverCount(count)
{
}

IntervalTimer* TimeOverSignal::getTimer() const
{
    return mTimer;
}
