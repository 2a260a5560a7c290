#include "TorvilanSSV.h"

#include "SigBase.h"

TorvilanSSV::TorvilanSSV() : AppProcess("TorvilanSSV", PRIORITY, STACK_SIZE, 1) {}

TorvilanSSV::~TorvilanSSV() = default;

void TorvilanSSV::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}

void TorvilanSSV::DefaultHandler(SigBase* signal)
{
    signal->free();
}
