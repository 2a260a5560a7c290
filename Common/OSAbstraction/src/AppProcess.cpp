#include "AppProcess.h"

#include <atomic>

#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "Trace.h"

namespace
{
TraceScope appProcessScope("AppProcess");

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

AppProcess::AppProcess(const char* processName, int priority, uint32_t stackSize) : name(processName)
{
    pid = OSUtil::CreateProcess(this, processName, stackSize, priority, 0, 0);
    InitSignal* collecting = getRunningInitSignal();
    if (collecting != nullptr && collecting->getBlock() == OSUtil::GetCurrentBlock())
        collecting->registerProcess(name, pid);
}

AppProcess::~AppProcess()
{
    OSUtil::KillProcess(pid);
}

int AppProcess::dispatchSignal(SigBase* signal)
{
    if (signalCast<InitBaseSignal>(signal) != nullptr)
        handleSystemSignal(signal);
    else
        sigHandler(signal);
    return 0;
}

void AppProcess::sigHandler(SigBase* signal)
{
    DefaultHandler(signal);
}

void AppProcess::handleSystemSignal(SigBase* signal)
{
    if (auto* start = signalCast<InitSignal>(signal))
    {
        initHandler(start);
    }
    else if (auto* stop = signalCast<DeInitSignal>(signal))
    {
        TRACE_STREAM(appProcessScope, 1, "DeInit: " << stop->getPhase() << ", " << name);
        deInitHandler(stop);
    }
    else if (signal != nullptr)
    {
        signal->free();
    }
}

void AppProcess::initHandler(InitSignal* signal)
{
    DefaultInitHandler(signal);
}

void AppProcess::deInitHandler(DeInitSignal* signal)
{
    DefaultDeInitHandler(signal);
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
    TRACE_STREAM(appProcessScope, 1, "AppProcess: recv sig in defaultHandler. No handler for this signal, delete.");
    signal->free();
}

void AppProcess::DefaultInitHandler(InitSignal* signal)
{
    TRACE_STREAM(appProcessScope, 1, "AppProcess: in default initHandler");
    signal->sendNext();
}

void AppProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    TRACE_STREAM(appProcessScope, 1, "AppProcess: in default deInitHandler");
    signal->sendNext();
}
