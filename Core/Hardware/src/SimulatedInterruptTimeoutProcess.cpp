#include "SimulatedInterruptTimeoutProcess.h"

#include "OSUtilSignal.h"
#include "SimulatedInterruptSignal.h"

namespace
{
constexpr uint32_t STACK_SIZE = 8000;
}

SimulatedInterruptTimeoutProcess::SimulatedInterruptTimeoutProcess()
    : AppTInt("SimulatedInterruptTimeoutProcess", PERIOD_MS, STACK_SIZE, 0)
{
}

SimulatedInterruptTimeoutProcess::~SimulatedInterruptTimeoutProcess()
{
    terminate();
}

void SimulatedInterruptTimeoutProcess::sigHandler(SigBase* signal)
{
    auto* interrupt = signalCast<SimulatedInterruptSignal>(signal);
    if (interrupt == nullptr)
    {
        AppTInt::sigHandler(signal);
        return;
    }
    if (interrupt->getDelayMs() == 0)
        OSUtil::Send(interrupt, interrupt->getTargetPid());
    else
        pending.emplace(now + interrupt->getDelayMs(), SignalHandle<SimulatedInterruptSignal>(interrupt));
}

void SimulatedInterruptTimeoutProcess::tick()
{
    now += PERIOD_MS;
    const auto due = pending.upper_bound(now);
    for (auto entry = pending.begin(); entry != due; ++entry)
    {
        SimulatedInterruptSignal* signal = entry->second.release();
        OSUtil::Send(signal, signal->getTargetPid());
    }
    pending.erase(pending.begin(), due);
}
