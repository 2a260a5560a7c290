#include "PurgePump.h"

#include "SigBase.h"

PurgePump::PurgePump() : AppProcess("PurgePump", PRIORITY, STACK_SIZE, 1) {}

PurgePump::~PurgePump() = default;

void PurgePump::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}

void PurgePump::DefaultHandler(SigBase* signal)
{
    signal->free();
}
