/*
 * One thing a clock has to do at a given tick: send a sync and, for WCLK, answer the request that
 * waits for it. The owning clock calls check and drops the action once that returns true. A held
 * request is answered there or, failing that, in the destructor, so its sender is not left
 * waiting.
 */
#include "Action.h"

#include "ClockSignals.h"
#include "Cosy.h"
#include "Trace.h"

#include <cstdio>

namespace
{
TraceScope actionRunScope("ActionRun");
}  // namespace

namespace Cosy
{

// For AT and WCLK, time is the target tick already worked out by the clock.
Action::Action(int16_t kind, bool absolute, int32_t time, int32_t sync, int32_t anaStamp, ActionClockSignal* request)
    : kind(kind), absolute(absolute), time(time), actionTime(time), sync(sync), anaStamp(anaStamp), request(request)
{
}

Action::~Action()
{
    // A request still held here never had its time reached: result 0 tells this from the 1 given
    // in check, as the code is the same.
    if (request != nullptr)
        request.release()->answer(0, ActionClockSignal::ERROR_DONE);
}

bool Action::check(int32_t now)
{
    if (now < actionTime)
        return false;
    switch (kind)
    {
    case AT: fire(); return true;
    case WCLK:
        fire();
        if (request != nullptr)
            request.release()->answer(1, ActionClockSignal::ERROR_DONE);
        return true;
    case PER:
        // Counted from now, not from the old due tick: a PER of 50 checked at tick 103 is next due
        // at 153.
        actionTime = now + time;
        if (sync != 0)
        {
            TRACE_STREAM(actionRunScope, 1, "COSY-Clock-PerAction send sync " << sync << "/" << anaStamp);
            Cosy::sendSync(sync, anaStamp);
        }
        return false;
    default: return false;
    }
}

void Action::fire()
{
    if (sync == 0)
        return;
    TRACE_STREAM(actionRunScope, 1, "COSY-Clock-Action send sync " << sync << "/" << anaStamp);
    Cosy::sendSync(sync, anaStamp);
    // 0 means no sync, so a second fire would send nothing.
    sync = 0;
}

void Action::dump(std::string& out) const
{
    char line[128];
    if (kind == PER)
        std::snprintf(line, sizeof line, "  PER  : time=%i, sync=%i", static_cast<int>(time), static_cast<int>(sync));
    else
        std::snprintf(line, sizeof line, kind == WCLK ? "  WCLK : time=%i, sync=%i, abs=%i"
                                         : kind == AT ? "  AT   : time=%i, sync=%i, abs=%i"
                                                      : "  ???? : time=%i, sync=%i, abs=%i",
                      static_cast<int>(time), static_cast<int>(sync), absolute ? 1 : 0);
    out += line;
    std::snprintf(line, sizeof line, " / actionTime=%i\n", static_cast<int>(actionTime));
    out += line;
}

bool Action::equals(bool periodic, int32_t ticks, int32_t syncNumber) const
{
    return (kind == PER) == periodic && time == ticks && sync == syncNumber;
}
}  // namespace Cosy
