#include "Parkade.h"

#include "ParkadeSignal.h"

Parkade::Parkade() : AppProcess("Parkade", PRIORITY, STACK_SIZE, 1) {}

Parkade::~Parkade() = default;

void Parkade::sigHandler(SigBase* signal)
{
    if (signalCast<ParkadeSignal>(signal) != nullptr)
    {
        signal->free();
        return;
    }
    handleSystemSignal(signal);
}
