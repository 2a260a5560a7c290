/*
 * Runs a function periodically with a single circulating signal: each dispatch calls the function,
 * waits periodMs and returns the signal to its sender, the process itself. Once running is
 * cleared, the next dispatch parks the signal and the cycle stops.
 */
#include "TraceOSProcess.h"

#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TraceOSPeriodicSig.h"

TraceOSProcess::TraceOSProcess(uint32_t period, PeriodFunction periodFunction)
    : running(false), pid(0), periodMs(period), function(periodFunction)
{
}

TraceOSProcess::~TraceOSProcess() = default;

void TraceOSProcess::onThreadStart()
{
    RunnableObject::onThreadStart();
    SignalHandle<TraceOSPeriodicSig> signal(new TraceOSPeriodicSig());
    // exchange yields the old value, so a start with running already set parks its signal.
    if (running.exchange(true))
        parked = std::move(signal);
    else
        OSUtil::Send(signal.release(), OSUtil::GetCurrentPid());
}

int TraceOSProcess::dispatchSignal(SigBase* signal)
{
    SignalHandle<> held(signal);
    TraceOSPeriodicSig* periodic = signalCast<TraceOSPeriodicSig>(signal);
    if (periodic == nullptr)
        return 0;
    if (!running.load())
    {
        // Released first, so that parked becomes the only owner.
        held.release();
        parked.reset(periodic);
        return 0;
    }
    function();
    // A kill ends the process inside the delay; the handle then frees the signal.
    OSUtil::Delay(periodMs);
    held.release()->ReturnToSender();
    return 0;
}

void TraceOSProcess::onThreadEnd()
{
    parked.reset();
    RunnableObject::onThreadEnd();
}
