#include "AppProcess.h"

#include <atomic>

#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "Trace.h"

namespace
{
TraceScope defaultScope("AppProcessDefault");
TraceScope initScope("AppProcessInitSig");
TraceScope deInitScope("AppProcessDeInitSig");

std::atomic<InitSignal*> runningInitSignal{nullptr};
}  // namespace

void setRunningInitSignal(InitSignal* signal)
{
    runningInitSignal = signal;
}

InitSignal* getRunningInitSignal()
{
    return runningInitSignal;
}

AppProcess::AppProcess(const char* processName, int priority, uint32_t stackSize, int joinFlag)
    : joinAbortGroup(joinFlag == 1), name(processName)
{
    pid = OSUtil::CreateProcess(this, processName, stackSize, priority, 0, 0);
    InitSignal* collecting = getRunningInitSignal();
    if (collecting != nullptr && collecting->getBlock() == OSUtil::GetCurrentBlock())
        collecting->registerProcess(name, pid);
}

AppProcess::~AppProcess()
{
    // The thread must not outlive its object; after an ordinary stop the process has ended already.
    OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);
}

int AppProcess::dispatchSignal(SigBase* signal)
{
    sigHandler(signal);
    return 0;
}

void AppProcess::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}

void AppProcess::handleSystemSignal(SigBase* signal)
{
    if (auto* start = signalCast<InitSignal>(signal))
    {
        DefaultInitHandler(start);
    }
    else if (auto* stop = signalCast<DeInitSignal>(signal))
    {
        TRACE_STREAM(deInitScope, 1, "DeInit: " << stop->getPhase() << ", " << name);
        DefaultDeInitHandler(stop);
    }
    else if (signal != nullptr)
    {
        DefaultHandler(signal);
    }
}

void AppProcess::Start()
{
    OSUtil::StartProcess(pid);
}

void AppProcess::Stop()
{
    OSUtil::StopProcess(pid);
}

void AppProcess::DefaultHandler(SigBase* signal)
{
    TRACE_FLOW(defaultScope);
    TRACE_STREAM(defaultScope, 2, "AppProcess: recv sig in defaultHandler. No handler for this signal, delete.");
    signal->free();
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
