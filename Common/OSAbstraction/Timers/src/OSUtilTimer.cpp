// The timer operations of the OS model, forwarded to the calling process's timer client, or to the
// installed timer hook, which then takes the place of the client for setting, killing, stopping and
// resuming timers.

#include "OSUtilClock.h"

#include "RunnableObject.h"
#include "TimerClient.h"
#include "TimerHook.h"

#include <atomic>

namespace
{
std::atomic<TimerHook*> timerHook{nullptr};

// The caller's timer client; null for a thread that is not an object process (an interrupt process or
// a foreign thread has no timers).
TimerClient* callerTimerClient()
{
    RunnableObject* process = RunnableObject::ofCurrentProcess();
    return process != nullptr ? TimerClient::Of(*process) : nullptr;
}
} // namespace

void OSUtil::SetTimerHook(TimerHook* hook)
{
    timerHook.store(hook);
}

IntervalTimer* OSUtil::SetTimer(uint32_t timeMs, uint32_t cookie, int32_t repetition, SigConsumer* consumer)
{
    if (TimerHook* hook = timerHook.load())
        return hook->setTimer(timeMs, cookie, repetition, consumer);
    RunnableObject* process = RunnableObject::ofCurrentProcess();
    if (process == nullptr)
        return nullptr;
    return TimerClient::Of(*process)->setTimer(timeMs, cookie, repetition, process, consumer);
}

void OSUtil::KillTimer(IntervalTimer* handle)
{
    if (TimerHook* hook = timerHook.load())
        hook->killTimer(handle);
    else if (TimerClient* client = callerTimerClient())
        client->killTimer(handle);
}

void OSUtil::StopTimer(IntervalTimer* handle)
{
    if (TimerHook* hook = timerHook.load())
        hook->stopTimer(handle);
    else if (TimerClient* client = callerTimerClient())
        client->stopTimer(handle);
}

void OSUtil::ResumeTimer(IntervalTimer* handle)
{
    if (TimerHook* hook = timerHook.load())
        hook->resumeTimer(handle);
    else if (TimerClient* client = callerTimerClient())
        client->resumeTimer(handle);
}

void OSUtil::SetTimeBase(int32_t ms)
{
    if (TimerClient* client = callerTimerClient())
        client->setTimeBase(ms);
}

void OSUtil::ClockOut()
{
    if (TimerClient* client = callerTimerClient())
        client->clockOut();
}
