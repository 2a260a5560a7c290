/*
 * Holds the timers of one process and counts them down on the ticks of a timer service. The first
 * timer set clocks the client in; each TickSignal then goes through consume() to schedule(), which
 * ticks the timers, erases the finished ones and clocks out when none is left. The allowance is
 * shared with the thread that sends the ticks and says how many may be queued without waking the
 * client. Changes to the timers withdraw it, and consume() grants it anew from the timers that
 * remain.
 */
#include "TimerClient.h"

#include "IntervalTimer.h"
#include "OSUtilProcessInfo.h"
#include "RunnableObject.h"
#include "TickSignal.h"
#include "TimerServer.h"
#include "Trace.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
TraceScope timerClientScope("TimerClient");
TraceScope clientScheduleScope("TimerClientSchedule");

constexpr int32_t TIME_BASE_NOT_SET = -1;

uintptr_t address(const void* object)
{
    return reinterpret_cast<uintptr_t>(object);
}

// Every object process gets a timer client as its timers.
[[maybe_unused]] const bool timersMakerInstalled =
    (ProcessTimers::SetMaker([](int32_t pid) -> ProcessTimers* { return new TimerClient(pid); }), true);
}  // namespace

const TraceScope& TimerClient::scheduleScope()
{
    return clientScheduleScope;
}

TimerClient* TimerClient::Of(RunnableObject& process)
{
    // The cast relies on the maker installed above, which creates a TimerClient for each process.
    return static_cast<TimerClient*>(process.getTimerClient());
}

TimerClient::TimerClient(int32_t owner)
    : clockedIn(false), timeBase(TIME_BASE_NOT_SET), ownerPid(owner), joinedTimeBase(TIME_BASE_NOT_SET)
{
}

// Clocks out as well, since the service holds pointers to this client and to its allowance.
TimerClient::~TimerClient()
{
    killAllTimers();
}

bool TimerClient::consume(SigBase* signal)
{
    // A signal of another type is left unfreed for the caller.
    if (signalCast<TickSignal>(signal) == nullptr)
        return false;
    // Freed before the expiry handlers run, so that a kill that unwinds one leaves nothing behind.
    signal->free();
    // Counted off before the grant below, which subtracts the ticks still on their way; this one
    // would otherwise cost the client a quiet tick.
    allowance.arrived();
    schedule();
    // schedule() may have clocked out. If the nearest timer expires on the 5th tick from now, 4
    // can be spared; with one tick already on its way, 3 more are granted, unless the cap is
    // lower.
    if (clockedIn)
        allowance.grant(sparableTicks());
    return true;
}

IntervalTimer* TimerClient::setTimer(uint32_t time, uint32_t cookie, int32_t repetition, RunnableObject* process,
                                     SigConsumer* consumer)
{
    TRACE_STREAM(timerClientScope, 1,
                 "TCLT: setTimer(" << time << "," << cookie << "," << repetition << "," << std::hex << address(process)
                                   << "," << address(consumer) << ")");
    // The new timer may expire before the granted ticks are used up, so the next tick sent has to
    // wake the client.
    allowance.withdraw();
    auto timer = std::make_unique<IntervalTimer>(time, cookie, repetition, process, consumer, ownerPid, getTimeBase());
    IntervalTimer* handle = timer.get();
    // The map owns the timer, and its address is both the key and the handle given to the caller.
    timers.emplace(handle, std::move(timer));
    TRACE_STREAM(timerClientScope, 1, "TCLT: inserted a " << handle->toString());
    TRACE_STREAM(timerClientScope, 1, "TCLT: " << toString());
    // If clocking in fails, the timer stays in the map and the next setTimer() tries again.
    if (!clockedIn && !timers.empty())
        clockIn();
    return handle;
}

// The handle is only compared as a key, not dereferenced, so a null or unknown one leaves the
// timers as they are.
IntervalTimer* TimerClient::findTimer(IntervalTimer* handle) const
{
    if (handle == nullptr)
        return nullptr;
    const auto found = timers.find(handle);
    return found != timers.end() ? found->second.get() : nullptr;
}

void TimerClient::killTimer(IntervalTimer* handle)
{
    TRACE_STREAM(timerClientScope, 1, "TCLT: kill timer[" << address(handle) << "]");
    allowance.withdraw();
    if (IntervalTimer* timer = findTimer(handle))
    {
        // Only flagged, not erased: the call may come from this timer's own expiry handler, while
        // its tick() is still running.
        timer->kill();
        TRACE_STREAM(timerClientScope, 1, "....: to be killed " << timer->toString());
    }
}

void TimerClient::stopTimer(IntervalTimer* handle)
{
    TRACE_STREAM(timerClientScope, 1, "TCLT: stop timer[" << address(handle) << "]");
    allowance.withdraw();
    if (IntervalTimer* timer = findTimer(handle))
    {
        timer->stop();
        TRACE_STREAM(timerClientScope, 1, "....: stoped " << timer->toString());
    }
}

void TimerClient::resumeTimer(IntervalTimer* handle)
{
    TRACE_STREAM(timerClientScope, 1, "TCLT: resume timer[" << address(handle) << "]");
    // A stopped timer does not limit the grant, so the ticks granted may reach past the expiry of
    // the one resumed here.
    allowance.withdraw();
    if (IntervalTimer* timer = findTimer(handle))
    {
        timer->resume();
        TRACE_STREAM(timerClientScope, 1, "....: resumed " << timer->toString());
    }
}

void TimerClient::setTimeBase(int32_t ms)
{
    // Timers divide their interval by the time base.
    if (ms == 0)
    {
        TRACE_STREAM(timerClientScope, 1, "TCLT: setTimeBase 0 refused, " << toString());
        return;
    }
    timeBase = ms;
    TRACE_STREAM(timerClientScope, 1, "TCLT: setTimeBase, " << toString());
    // A client that stayed in the service of its old base would get the ticks of two services.
    if (clockedIn && joinedTimeBase != getTimeBase())
    {
        // clockOut() leaves by joinedTimeBase, so it still finds the old service although timeBase
        // has changed already.
        clockOut();
        clockIn();
    }
}

int32_t TimerClient::getTimeBase() const
{
    return timeBase == TIME_BASE_NOT_SET ? DEFAULT_TIME_BASE : timeBase;
}

void TimerClient::clockIn()
{
    const int32_t base = getTimeBase();
    timeBase = base;
    TimerServer* server = TimerServer::getInstance();
    clockedIn = server != nullptr && server->regService(this, base, ownerPid, &allowance);
    joinedTimeBase = clockedIn ? base : TIME_BASE_NOT_SET;
    TRACE_STREAM(timerClientScope, 1, "TCLT: clockIn, " << toString());
}

void TimerClient::clockOut()
{
    allowance.withdraw();
    if (clockedIn)
    {
        // Without a server there is no list to leave, but the client's own state is still reset.
        if (TimerServer* server = TimerServer::getInstance())
            server->deregService(this, joinedTimeBase);
        clockedIn = false;
        joinedTimeBase = TIME_BASE_NOT_SET;
    }
    TRACE_STREAM(timerClientScope, 1, "TCLT: clockOut, " << toString());
}

void TimerClient::schedule()
{
    TRACE_STREAM(clientScheduleScope, 1, "TCLT: schedule " << timers.size() << " timers ...");
    // Ticks queued before the client clocked out still arrive and are dropped here.
    if (!clockedIn)
        return;
    // A timer's expiry handler may set further timers. Only the timers held when the tick came take it:
    // a timer set by a handler counts its whole time from the next tick, wherever the map sorts it.
    std::vector<IntervalTimer*> due;
    due.reserve(timers.size());
    for (const auto& entry : timers)
        due.push_back(entry.first);
    for (IntervalTimer* handle : due)
    {
        IntervalTimer* timer = findTimer(handle);
        TRACE_STREAM(clientScheduleScope, 1, "....: schedule now " << timer->toString());
        // 1 means the timer was killed or has run out. Erasing destroys it, so neither pointer may
        // be used afterwards.
        if (timer->tick() == 1)
            timers.erase(handle);
    }
    if (timers.empty())
    {
        TRACE_STREAM(timerClientScope, 1, "TCLT: schedule - no more timers!");
        clockOut();
    }
}

// The timer that expires first decides: with 6 and 3 ticks to go, the result is the smaller of 5
// and 2. If every timer is stopped it is the largest uint32_t, which grant() cuts to its cap.
uint32_t TimerClient::sparableTicks() const
{
    uint32_t sparable = std::numeric_limits<uint32_t>::max();
    for (const auto& entry : timers)
        sparable = std::min(sparable, entry.second->sparableTicks());
    return sparable;
}

void TimerClient::killAllTimers()
{
    TRACE_STREAM(timerClientScope, 1, "TCLT: kill ALL timers");
    clockOut();
    timers.clear();
}

std::string TimerClient::toString() const
{
    std::ostringstream text;
    text << "# of timers=" << timers.size() << ", I'm " << (clockedIn ? "STARTED" : "STOPPED")
         << ", time base=" << timeBase << ", belongs to '" << OSUtil::GetProcessName(ownerPid) << "', PID=" << std::hex
         << static_cast<uint32_t>(ownerPid);
    return text.str();
}
