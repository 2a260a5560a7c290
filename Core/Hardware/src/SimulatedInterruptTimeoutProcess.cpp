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
    for (auto& [due, signal] : pending)
        delete signal;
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
        pending.emplace(now + interrupt->getDelayMs(), interrupt);
}

void SimulatedInterruptTimeoutProcess::tick()
{
    now += PERIOD_MS;
    const auto due = pending.upper_bound(now);
    for (auto entry = pending.begin(); entry != due; ++entry)
        OSUtil::Send(entry->second, entry->second->getTargetPid());
    pending.erase(pending.begin(), due);
}
