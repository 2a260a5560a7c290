#include "HostedSlaveTimers.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "TimeOverSignal.h"

#include <utility>

HostedSlaveTimers::HostedSlaveTimers(uint8_t readyGroup, uint32_t pollCookie, const char* refusal,
                                     std::function<void()> onReady, uint32_t tickCookie)
    : readyPoll(readyGroup, pollCookie, refusal, std::move(onReady)), rawDataTick(tickCookie)
{
}

bool HostedSlaveTimers::take(SigBase* signal)
{
    const bool connection = signalCast<CanSlaveAppConSig>(signal) != nullptr;
    if (readyPoll.take(signal))
    {
        if (connection)
            rawDataTick.start();
        return true;
    }
    if (rawDataTick.take(signal))
        return true;
    if (signalCast<TimeOverSignal>(signal) == nullptr)
        return false;
    signal->free();
    PANIC("unexpected cookie");
    return true;
}

void HostedSlaveTimers::stop()
{
    readyPoll.stop();
    rawDataTick.stop();
}
