#include "TraceOSProcess.h"

#include "OSUtil.h"
#include "TraceOSPeriodicSig.h"

#include <memory>

TraceOSProcess::TraceOSProcess(uint32_t period, PeriodFunction periodFunction)
    : running(false), pid(0), periodMs(period), function(periodFunction), parked(nullptr)
{
}

void TraceOSProcess::onThreadStart()
{
    RunnableObject::onThreadStart();
    TraceOSPeriodicSig* signal = new TraceOSPeriodicSig();
    if (running.exchange(true))
        parked = signal;
    else
        OSUtil::Send(signal, OSUtil::GetCurrentPid());
}

int TraceOSProcess::dispatchSignal(SigBase* signal)
{
    TraceOSPeriodicSig* periodic = signalCast<TraceOSPeriodicSig>(signal);
    if (periodic == nullptr)
    {
        signal->free();
        return 0;
    }
    if (!running.load())
    {
        parked = periodic;
        return 0;
    }
    function();
    // A kill ends the process inside the delay; the signal then must not be lost with the thread.
    std::unique_ptr<TraceOSPeriodicSig> held(periodic);
    OSUtil::Delay(periodMs);
    held.release()->ReturnToSender();
    return 0;
}

void TraceOSProcess::onThreadEnd()
{
    delete parked;
    parked = nullptr;
    RunnableObject::onThreadEnd();
}
