#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ProcessTimers.h"
#include "SigConsumer.h"
#include "TickAllowance.h"

class IntervalTimer;
class RunnableObject;
class TraceScope;

// The timers of one process. While it holds at least one timer the client is registered (clocked in)
// with the timer server's service of its time base; every TickSignal of that service counts each timer
// down by one, and an expiring timer hands a TimeOverSignal to the process at once. Timers count ticks,
// not wall-clock time. The client is used only on its owner process's thread; only its tick allowance
// is shared with the server: while no timer can expire or is to be removed within the next ticks, the
// server queues those ticks without waking the process, which takes them in their order with the next
// signal that wakes it. It is the ProcessTimers of every object process.
class TimerClient : public SigConsumer, public ProcessTimers
{
public:
    // The timer client of process, made on first use.
    static TimerClient* Of(RunnableObject& process);

    // The time base of a client that never set one.
    static constexpr int32_t DEFAULT_TIME_BASE = 100;

    explicit TimerClient(int32_t ownerPid);
    // Kills every timer and clocks out.
    ~TimerClient() override;
    TimerClient(const TimerClient&) = delete;
    TimerClient& operator=(const TimerClient&) = delete;

    // A TickSignal runs schedule, is deleted and grants the server the coming ticks that change nothing
    // but counts (true); any other signal is left to the caller (false).
    bool consume(SigBase* signal) override;

    // A new timer of time ms (repetition -1 without end, 1 once), expiring to process (the calling
    // process's object) and consumer (may be null); clocks in when needed. Answers the handle.
    IntervalTimer* setTimer(uint32_t time, uint32_t cookie, int32_t repetition, RunnableObject* process,
                            SigConsumer* consumer);
    // Marks the timer to be removed at the next tick; unknown and null handles are ignored.
    void killTimer(IntervalTimer* handle);
    void stopTimer(IntervalTimer* handle);
    void resumeTimer(IntervalTimer* handle);
    // Stores the tick period in ms for the timers set from now on. A client that is clocked in moves to
    // the service of the new base. 0 is refused (the previous base stays).
    void setTimeBase(int32_t ms);
    // The stored time base; DEFAULT_TIME_BASE while none is set.
    int32_t getTimeBase() const;

    // Registration with the timer server's service of the time base.
    void clockIn();
    void clockOut() override;
    // One tick of every timer; removes the timers that are done and clocks out when none is left.
    void schedule();
    // Clocks out and deletes every timer.
    void killAllTimers();

    // The trace scope "TimerClientSchedule" of the lines of each tick.
    static const TraceScope& scheduleScope();

    // "# of timers=<n>, I'm STARTED|STOPPED, time base=<tb>, belongs to '<name>', PID=<hex pid>".
    std::string toString() const;

    bool isClockedIn() const { return clockedIn; }
    int32_t getOwnerPid() const { return ownerPid; }
    size_t getTimerCount() const { return timers.size(); }

private:
    // The timer of the handle; null for a null or unknown handle.
    IntervalTimer* findTimer(IntervalTimer* handle) const;
    // How many coming ticks change nothing but the timers' counts.
    uint32_t sparableTicks() const;

    std::map<IntervalTimer*, std::unique_ptr<IntervalTimer>> timers;
    bool clockedIn;
    int32_t timeBase;
    int32_t ownerPid;
    // The time base of the service joined at clock-in; clock-out leaves that very service.
    int32_t joinedTimeBase;
    TickAllowance allowance;
};
