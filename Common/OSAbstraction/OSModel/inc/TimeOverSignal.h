#pragma once

#include "SigBase.h"

class IntervalTimer;

// The expiry of a timer, sent by the timer client to its process (the consumer being the timer's). Only
// the thread that holds it touches it: its maker until it is sent, then its receiver.
class TimeOverSignal : public SigBase {
    TYPED_OBJECT(TimeOverSignal)

public:
    // cookie: the value given when the timer was set; timer: the timer that expired; time: its interval
    // in ms; count: its expiries so far.
    TimeOverSignal(uint32_t cookie, IntervalTimer* timer, uint32_t time, uint32_t count);

    // The timer that expired.
    virtual IntervalTimer* getTimer() const;

    uint32_t getCookie() const { return mCookie; }
    uint32_t getTime() const { return mTime; }
    uint32_t getTimeOverCount() const { return mTimeOverCount; }

private:
    uint32_t mCookie;
    IntervalTimer* mTimer;
    uint32_t mTime;
    uint32_t mTimeOverCount;
};
