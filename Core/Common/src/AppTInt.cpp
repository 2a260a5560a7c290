#include "AppTInt.h"

#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilReceive.h"
#include "ProcessWait.h"
#include "SignalHandle.h"
#include "TIntControlSignal.h"
#include "TickSchedule.h"
#include "Trace.h"

namespace
{
TraceScope defaultDispatcherScope("AppTIntProcessDefaultDispatcher");
TraceScope defaultHandlerScope("AppTIntProcessDefaultHandler");
TraceScope dispatchSignalScope("AppTIntProcessDispatchSignal");
TraceScope preDispatchSignalScope("AppTIntProcessPreDispatchSignal");
TraceScope prepareScope("AppTIntProcessPrepare");
TraceScope terminateScope("AppTIntProcessTerminate");

const AppIntProcessBase::Traces& baseTraces()
{
    static const AppIntProcessBase::Traces texts{"AppTInt",           defaultDispatcherScope, defaultHandlerScope,
                                                 dispatchSignalScope, preDispatchSignalScope, prepareScope,
                                                 terminateScope};
    return texts;
}

// Long periods are slept in pieces of this length, so that signals never wait much longer.
constexpr uint32_t SLEEP_PIECE_MS = 200;
// A rest of the period up to this length is slept in one piece.
constexpr uint32_t LAST_PIECE_LIMIT_MS = 300;
}  // namespace

AppTInt::AppTInt(const char* name, uint32_t periodMs, uint32_t stackSize, int abortFlag)
    : AppIntProcessBase(name, stackSize, abortFlag, baseTraces()), period(periodMs)
{
}

bool AppTInt::isControlSignal(SigBase* signal) const
{
    return signalCast<TIntControlSignal>(signal) != nullptr;
}

void AppTInt::prepare(int argument)
{
    AppIntProcessBase::prepare(argument);
    ticking = false;
    OSUtil::StartProcess(GetPid());
}

void AppTInt::Start()
{
    if (state == STATE_CREATED)
        prepare(0);
    ticking = true;
}

void AppTInt::Stop()
{
    ticking = false;
}

void AppTInt::terminate()
{
    if (onOwnThread())
    {
        // The loop is the caller: it cannot be waited for. It ends when this handler returns, and the
        // process with it.
        if (looping())
            setState(STATE_STOP_REQUESTED);
        (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // the process itself: no wait
        return;
    }
    if (looping())
    {
        setState(STATE_STOP_REQUESTED);
        // A loop that waits for work (resting, or before or after its ticks) looks at its state again.
        ProcessWait::Wake(GetPid());
        state.wait(STATE_STOP_REQUESTED);
    }
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    AppIntProcessBase::terminate();
}

bool AppTInt::processSignals()
{
    while (SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT))
        deliver(signal);
    return serveInterrupts();
}

bool AppTInt::waitFor(uint32_t ms)
{
    uint32_t waited = 0;
    while (waited + LAST_PIECE_LIMIT_MS < ms)
    {
        OSUtil::Delay(SLEEP_PIECE_MS);
        waited += SLEEP_PIECE_MS;
        if (!processSignals() || !looping())
            return false;
    }
    OSUtil::Delay(ms - waited);
    return true;
}

bool AppTInt::awaitWork(uint32_t ms)
{
    ProcessWait::AwaitWork(static_cast<int32_t>(ms));
    return looping();
}

bool AppTInt::restUntilSignal()
{
    while (looping())
    {
        if (SigBase* signal = OSUtil::Receive(nullptr, OSUtil::RECEIVE_NO_WAIT))
        {
            deliver(signal);
            return processSignals();
        }
        if (!serveInterrupts())
            return false;
        // A signal, a fast count or a terminate from another process (which wakes it) ends the wait.
        ProcessWait::AwaitWork();
    }
    return false;
}

void AppTInt::runLoop()
{
    TickSchedule schedule(period);
    bool wait = true;
    while (looping())
    {
        // Ticks keep to their due times only while running. Before and after there are none: the thread
        // takes its signals at least once a period, and a signal (such as a phase of the core's start or
        // stop) ends the wait at once.
        if (wait)
        {
            const bool goesOn = state == STATE_RUNNING
                                    ? waitFor(schedule.sleepBeforeNext(OSUtil::GetMsTicks()))
                                    : awaitWork(period);
            if (!goesOn)
                break;
        }
        if (!processSignals())
            break;
        if (state != STATE_RUNNING)
        {
            wait = true;  // a loop that left the running state while catching up must not spin
            continue;
        }
        if (ticking && resting())
        {
            const bool keepsTimes = keepsTickTimesWhileResting();
            if (keepsTimes)
                schedule.rest(OSUtil::GetMsTicks());
            if (!restUntilSignal())
                break;
            // A process that still rests after the signal goes on resting at once, so that it handles
            // each signal as it comes; otherwise its ticks start again one period later, or at the next
            // of their former times.
            if (keepsTimes)
                schedule.resume(OSUtil::GetMsTicks());
            else
                schedule.restart();
            wait = !resting();
            continue;
        }
        const uint32_t now = OSUtil::GetMsTicks();
        if (ticking)
            tick();
        wait = schedule.tickAt(now);
    }
}
