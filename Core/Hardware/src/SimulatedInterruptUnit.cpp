#include "SimulatedInterruptUnit.h"

#include "SignalHandle.h"
#include "SimulatedInterruptSignal.h"

SimulatedInterruptUnit::SimulatedInterruptUnit(const char* name) : AppProcess(name, PRIORITY, STACK_SIZE, 0) {}

void SimulatedInterruptUnit::sigHandler(SigBase* signal)
{
    auto* interrupt = signalCast<SimulatedInterruptSignal>(signal);
    if (interrupt == nullptr)
    {
        handleSystemSignal(signal);
        return;
    }
    SignalHandle<SimulatedInterruptSignal> held(interrupt);
    if (SimulatedInterruptSignal::Handler handler = held->getHandler())
        handler(*held);
}
