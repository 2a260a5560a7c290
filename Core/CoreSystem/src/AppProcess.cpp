#include "AppProcess.h"

#include "AbortSignal.h"
#include "Broadcast.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "Trace.h"

namespace
{
TraceScope defaultScope("AppProcessDefault");
TraceScope abortScope("AppProcessAbort");
TraceScope initScope("AppProcessInitSig");
TraceScope deInitScope("AppProcessDeInitSig");

// Written by the thread that builds a core, read by the constructors it runs; other cores' builders
// may run at the same time.
std::atomic<InitSignal*> currentInitSignal{nullptr};
}  // namespace

void AppProcess::SetInitSignal(InitSignal* signal)
{
    currentInitSignal = signal;
}

AppProcess::AppProcess(const char* processName, uint8_t priority, uint32_t stackSize, int joinFlag)
    : joinAbortGroup(joinFlag == 1), abortCount(0), deInitSeen(false), name(processName), priority(priority)
{
    pid = OSUtil::CreateProcess(this, processName, stackSize, priority, 0, 0);
    InitSignal* init = currentInitSignal;
    if (init != nullptr && init->getBlock() == OSUtil::GetCurrentBlock())
        init->registerProcess(name, pid);
}

AppProcess::~AppProcess()
{
    (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // no time limit: false only for the caller itself
}

void AppProcess::onThreadStart()
{
    prepareThread(true);
}

void AppProcess::prepareThread(bool fastAbort)
{
    RunnableObject::onThreadStart();
    OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
    if (joinAbortGroup)
        BroadcastRegister(fastAbort, BroadcastGroup::ABORT_GROUP);
}

void AppProcess::onThreadEnd()
{
    if (joinAbortGroup)
        BroadcastDeregister(BroadcastGroup::ABORT_GROUP);
    RunnableObject::onThreadEnd();
}

int AppProcess::dispatchSignal(SigBase* signal)
{
    int result = 0;
    if (signalCast<AbortSignal>(signal) != nullptr)
    {
        if (signalCast<AbortBegin>(signal) != nullptr)
        {
            ++abortCount;
            result = 1;
        }
        else if (signalCast<AbortDone>(signal) != nullptr)
        {
            abortCount = 0;
        }
    }
    else if (signalCast<DeInitSignal>(signal) != nullptr)
    {
        deInitSeen = true;
    }
    sigHandler(signal);
    return result;
}

void AppProcess::handleSystemSignal(SigBase* signal)
{
    if (auto* abort = signalCast<AbortSignal>(signal))
    {
        DefaultAbortHandler(abort);
    }
    else if (auto* init = signalCast<InitSignal>(signal))
    {
        DefaultInitHandler(init);
    }
    else if (auto* deInit = signalCast<DeInitSignal>(signal))
    {
        TRACE_STREAM(deInitScope, 1, "DeInit: " << deInit->getPhase() << ", " << name);
        DefaultDeInitHandler(deInit);
    }
    else if (signal != nullptr)
    {
        DefaultHandler(signal);
    }
}

void AppProcess::DefaultHandler(SigBase* signal)
{
    TRACE_FLOW(defaultScope);
    TRACE_STREAM(defaultScope, 2, "AppProcess: recv sig in defaultHandler. No handler for this signal, delete.");
    signal->free();
}

void AppProcess::DefaultAbortHandler(AbortSignal* signal)
{
    TRACE_FLOW(abortScope);
    if (signalCast<AbortBegin>(signal) != nullptr)
        TRACE_STREAM(abortScope, 2, "AppProcess: in default AbortHandler (BEGIN)");
    else if (signalCast<AbortEnd>(signal) != nullptr)
        TRACE_STREAM(abortScope, 2, "AppProcess: in default AbortHandler (END)");
    else if (signalCast<AbortDone>(signal) != nullptr)
        TRACE_STREAM(abortScope, 2, "AppProcess: in default AbortHandler (DONE)");
    signal->Finalize();
}

void AppProcess::DefaultInitHandler(InitSignal* signal)
{
    TRACE_FLOW(initScope);
    TRACE_STREAM(initScope, 2, "AppProcess: in default initHandler");
    signal->sendNext();
}

void AppProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    TRACE_FLOW(initScope);
    TRACE_STREAM(initScope, 2, "AppProcess: in default deInitHandler");
    signal->sendNext();
}

void AppProcess::Start()
{
    OSUtil::StartProcess(pid);
}

void AppProcess::Stop()
{
    OSUtil::StopProcess(pid);
}

void AppProcess::sendSynchronousSignal(SigBase*& sig, int32_t dest, bool serveFastSignals, int32_t timeoutMs)
{
    // Called on the process's own thread, so the OS layer's caller is this process and fast signals
    // reach its route as in the run loop.
    // Only SYNC_RETURNED or SYNC_TIMEOUT, and sig is null exactly on a time-out: sig carries the result.
    (void)OSUtil::SendSynchronousSignalBySignal(sig, dest, serveFastSignals ? this : nullptr, timeoutMs);
}

void AppProcess::requestAbort(uint32_t reason, int32_t requester)
{
    auto* request = new AbortRequest();
    request->setReason(reason);
    request->setRequester(requester);
    OSUtil::Send(request, BroadcastPid());
}
