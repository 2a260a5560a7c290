/*
 * Counts an analysis phase down under a time limit. The constructor starts the timer, and either
 * the decrement that reaches zero or timeout() stops it; the latter also sends timeoutSync with
 * the last stored stamp.
 */
#include "PhaseCounter.h"

#include "Assertion.h"
#include "Cosy.h"
#include "OSUtilClock.h"
#include "Trace.h"

#include <cstdio>

namespace
{
TraceScope phaseScope("CosyCounterPhase");
}  // namespace

PhaseCounter::PhaseCounter(int32_t value, uint32_t cookie) : Counter(ID, value, ANALYSIS_PHASE), cookie(cookie)
{
    reload = value;
    timer = OSUtil::SetTimer(TIMEOUT_MS, cookie, 1, nullptr);
    ticks = OSUtil::GetMsTicks();
}

PhaseCounter::~PhaseCounter()
{
    stopTimer();
}

int32_t PhaseCounter::incReload()
{
    return reload;
}

void PhaseCounter::increment()
{
    PANIC(("Increment '" + toText() + "' not allowed !").c_str());
}

// The sync handed in is ignored: this counter passes its own SYNC to the base class.
bool PhaseCounter::decrement(int32_t, int32_t decrementStamp)
{
    TRACE_STREAM(phaseScope, 1, "COSY- decrement the " << toText());
    const bool reachedZero = Counter::decrement(SYNC, decrementStamp);
    TRACE_STREAM(phaseScope, 1, "....- it's " << (reachedZero ? "" : "NOT ") << "zero now");
    if (reachedZero)
    {
        // Until now ticks was the start reading; from here it is the time used, for example 5230 -
        // 5000 = 230 ms.
        ticks = OSUtil::GetMsTicks() - ticks;
        if (timer != nullptr)
        {
            char handle[24];
            std::snprintf(handle, sizeof handle, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(timer)));
            TRACE_STREAM(phaseScope, 1, "....- kill timer[" << handle << "] (time used=" << ticks << "ms) ");
            stopTimer();
        }
    }
    else
    {
        TRACE_STREAM(phaseScope, 1, "....- store ana-stamp=" << decrementStamp);
        // Kept for timeout(), whose sync then carries the stamp of the last decrement that did not
        // reach zero.
        stamp = decrementStamp;
    }
    return reachedZero;
}

void PhaseCounter::setValue(int32_t v)
{
    // The running timer is not touched, so a new value gets no extra time.
    value = v;
    reload = v;
}

std::string PhaseCounter::toText() const
{
    return "AnalysisPhase-" + Counter::toText() + ", timeout=" + std::to_string(TIMEOUT_MS) + "ms";
}

void PhaseCounter::timeout()
{
    ticks = OSUtil::GetMsTicks() - ticks;
    stopTimer();
    TRACE_STREAM(phaseScope, 1, "COSY- timeout (time used=" << ticks << "ms) " << toText());
    Cosy::sendSync(timeoutSync, stamp);
    timeoutSync = 0;
}

void PhaseCounter::stopTimer()
{
    if (timer != nullptr)
        OSUtil::KillTimer(timer);
    // With the handle cleared, a later call such as the destructor's does not kill the timer
    // twice.
    timer = nullptr;
}
