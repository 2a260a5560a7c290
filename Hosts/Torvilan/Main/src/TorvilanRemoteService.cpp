#include "TorvilanRemoteService.h"

#include "SigBase.h"

TorvilanRemoteService::TorvilanRemoteService() : AppProcess("TorvilanRemoteService", PRIORITY, STACK_SIZE, 1) {}

TorvilanRemoteService::~TorvilanRemoteService() = default;

void TorvilanRemoteService::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}

void TorvilanRemoteService::DefaultHandler(SigBase* signal)
{
    signal->free();
}
