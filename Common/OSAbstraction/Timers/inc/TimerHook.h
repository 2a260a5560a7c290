#pragma once

#include <cstdint>

class IntervalTimer;
class SigConsumer;

// Takes the place of the calling process's timer client for the four timer operations of the OS
// layer while it is installed (OSUtil::SetTimerHook). While it is installed, every thread that uses the
// timer operations calls it.
class TimerHook
{
public:
    virtual IntervalTimer* setTimer(uint32_t timeMs, uint32_t cookie, int32_t repetition,
                                    SigConsumer* consumer) = 0;
    virtual void killTimer(IntervalTimer* handle) = 0;
    virtual void stopTimer(IntervalTimer* handle) = 0;
    virtual void resumeTimer(IntervalTimer* handle) = 0;
    virtual ~TimerHook() = default;
};
