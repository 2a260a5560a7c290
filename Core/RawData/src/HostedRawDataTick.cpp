#include "HostedRawDataTick.h"

#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RawDataTickSignal.h"
#include "TimeOverSignal.h"

void HostedRawDataTick::start()
{
    if (timer == nullptr)
        timer = OSUtil::SetTimer(TICK_MS, cookie, -1, nullptr);
}

bool HostedRawDataTick::take(SigBase* signal)
{
    auto* expiry = signalCast<TimeOverSignal>(signal);
    if (expiry == nullptr || expiry->getCookie() != cookie)
        return false;
    signal->free();
    OSUtil::Send(new RawDataTickSignal(1), timerProcess);
    return true;
}

void HostedRawDataTick::stop()
{
    if (timer == nullptr)
        return;
    OSUtil::KillTimer(timer);
    timer = nullptr;
}
