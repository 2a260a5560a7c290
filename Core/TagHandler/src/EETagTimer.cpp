#include "EETagTimer.h"

#include "EETagTimerSig.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"

#include <cstdio>

namespace
{
std::atomic<unsigned long> timersMade{0};

std::string TimerName()
{
    char name[32];
    std::snprintf(name, sizeof name, "EETagTimer%lu", ++timersMade);
    return name;
}
}  // namespace

EETagTimer::EETagTimer() : AppTInt(TimerName().c_str(), PERIOD_MS, STACK_SIZE, 0) {}

EETagTimer::~EETagTimer() { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

int32_t EETagTimer::Arm(int32_t ms)
{
    const int32_t ticks = ms > 4 ? ms / 4 + 1 : 1;
    countdown.store(ticks);
    armed.store(true);
    // A resting timer sleeps until a signal comes: this one wakes it to count.
    OSUtil::Send(new EETagTimerSig(), GetPid());
    return ticks;
}

void EETagTimer::sigHandler(SigBase* signal)
{
    if (signalCast<EETagTimerSig>(signal) != nullptr)
        signal->free();
    else
        AppTInt::sigHandler(signal);
}

void EETagTimer::tick()
{
    if (!armed.load())
        return;
    if (countdown.load() > 0)
    {
        countdown.fetch_sub(1);
        return;
    }
    armed.store(false);
    OSUtil::Send(new EETagTimerSig(), target.load());
}
