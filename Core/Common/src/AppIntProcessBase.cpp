#include "AppIntProcessBase.h"

#include "AbortSignal.h"
#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "ProcessTimers.h"
#include "ProcessWait.h"
#include "SigFast.h"
#include "SigProcessCtrl.h"
#include "SignalType.h"
#include "SignalHandle.h"
#include "Trace.h"

#include <cstdint>
#include <exception>

namespace
{
constexpr int32_t INTERRUPTS_OPEN_PHASE = 4;
constexpr int32_t END_OF_TICKS_PHASE = 3;

unsigned classOf(SigBase* signal)
{
    return static_cast<unsigned>(signal->getType().getClassId());
}

unsigned long addressOf(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}
}  // namespace

AppIntProcessBase::AppIntProcessBase(const char* name, uint32_t stackSize, int abortFlag, const Traces& traces)
    : AppProcess(name, PRIORITY, stackSize, abortFlag), traces(traces), stackSize(stackSize),
      abortCounting(abortFlag == 1)
{
}

AppIntProcessBase::~AppIntProcessBase()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // false only for the process itself
}

void AppIntProcessBase::onThreadStart()
{
    prepareThread(false);
}

int32_t AppIntProcessBase::getPid()
{
    if (state == STATE_CREATED)
        prepare(0);
    return GetPid();
}

void AppIntProcessBase::prepare(int)
{
    TRACE_PRINTF(traces.prepare, 1, "%s: in prepare of %s 0x%08X", traces.prefix, GetName().c_str(),
                 static_cast<unsigned>(GetPid()));
    CoreConfiguration* core = CoreConfiguration::Current();
    if (core == nullptr)
        return;
    setState(core->InterruptsOpen() ? STATE_RUNNING : STATE_PREPARED);
    core->SetUsesInterrupts();
}

void AppIntProcessBase::Start()
{
    if (state == STATE_CREATED)
        prepare(0);
    OSUtil::StartProcess(GetPid());
}

void AppIntProcessBase::Stop()
{
    OSUtil::StopProcess(GetPid());
}

void AppIntProcessBase::serviceInterrupt() {}

void AppIntProcessBase::terminate()
{
    TRACE_PRINTF(traces.terminate, 1, "%s: in terminate", traces.prefix);
    setState(STATE_TERMINATED);
}

void AppIntProcessBase::sigHandler(SigBase* signal)
{
    TRACE_PRINTF(traces.dispatchSignal, 1, "%s: in dispatchSignal of 0x%08X (sig0x%X) ptr=0x%08lX", traces.prefix,
                 static_cast<unsigned>(GetPid()), classOf(signal), addressOf(signal));
    handleSystemSignal(signal);
}

void AppIntProcessBase::handleSystemSignal(SigBase* signal)
{
    TRACE_INT(traces.defaultDispatcher,
              TraceFormat("%s: in defaultDispatcher of 0x%08X (sig0x%X) ptr=0x%08lX", traces.prefix,
                          static_cast<unsigned>(GetPid()), classOf(signal), addressOf(signal))
                  .c_str());
    if (auto* control = signalCast<SigProcessCtrl>(signal))
    {
        const bool kill = control->getCommand() == SigProcessCtrl::COMMAND_KILL;
        signal->free();
        if (kill)
            terminate();
        return;
    }
    if (isControlSignal(signal))
    {
        signal->free();
        terminate();
        return;
    }
    if (auto* init = signalCast<InitSignal>(signal); init != nullptr && init->getPhase() == INTERRUPTS_OPEN_PHASE)
    {
        if (CoreConfiguration* core = CoreConfiguration::Current())
            core->SetInterruptsOpen(true);
        // Only a loop that waits prepared starts running: a process whose loop never ran, or has ended,
        // keeps its state, so that its end does not wait for a loop to leave it.
        (void)changeState(STATE_PREPARED, STATE_RUNNING);
    }
    else if (auto* deInit = signalCast<DeInitSignal>(signal); deInit != nullptr && deInit->getPhase() == END_OF_TICKS_PHASE)
    {
        // Likewise only a loop ends its ticks.
        if (!changeState(STATE_RUNNING, STATE_DEINIT))
            (void)changeState(STATE_PREPARED, STATE_DEINIT);
    }
    AppProcess::handleSystemSignal(signal);
}

void AppIntProcessBase::DefaultHandler(SigBase* signal)
{
    TRACE_PRINTF(traces.defaultHandler, 1, "%s: in defaultHandler of 0x%08X (sig0x%X) ptr=0x%08lX deleted!",
                 traces.prefix, static_cast<unsigned>(GetPid()), classOf(signal), addressOf(signal));
    signal->free();
}

void AppIntProcessBase::preDispatchSignal(SigBase* signal)
{
    if (!abortCounting)
        return;
    TRACE_PRINTF(traces.preDispatchSignal, 1, "%s: in preDispatchSignal 0x%08X", traces.prefix,
                 static_cast<unsigned>(GetPid()));
    if (signalCast<AbortBegin>(signal) != nullptr)
        ++abortCount;
    else if (signalCast<AbortDone>(signal) != nullptr)
        abortCount = 0;
}

void AppIntProcessBase::deliver(SigBase* signal)
{
    if (signalCast<SigFast>(signal) != nullptr)
    {
        auto* container = static_cast<SigFast*>(signal);
        signal = container->takeSignal();
        if (signal != nullptr)
            signal->setSender(container->getSender());
        container->free();
        if (signal == nullptr)
            return;
    }
    preDispatchSignal(signal);
    route(signal);
}

bool AppIntProcessBase::serveInterrupts()
{
    while (OSUtil::GetFastSemValue(GetPid()) > 0)
    {
        bool running = true;
        OSUtil::WaitFastSem(1, &running);
        if (!running)
            return false;
        serviceInterrupt();
    }
    return true;
}

bool AppIntProcessBase::looping() const
{
    const int32_t now = state;
    return now == STATE_PREPARED || now == STATE_RUNNING || now == STATE_DEINIT;
}

bool AppIntProcessBase::onOwnThread() const
{
    return OSUtil::GetCurrentPid() == GetPid();
}

void AppIntProcessBase::run()
{
    struct LeaveTimersWhenUnwound
    {
        RunnableObject& process;
        int unwinding = std::uncaught_exceptions();
        ~LeaveTimersWhenUnwound()
        {
            if (std::uncaught_exceptions() == unwinding)
                return;
            ProcessWait::FinishWithoutKill();
            if (ProcessTimers* timers = process.getTimerClient())
                timers->clockOut();
        }
    } guard{*this};
    runLoop();
    setState(STATE_LOOP_ENDED);
    AppProcess::run();
}
