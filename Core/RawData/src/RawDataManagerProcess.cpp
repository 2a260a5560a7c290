#include "RawDataManagerProcess.h"

RawDataManagerProcess::RawDataManagerProcess() : AppProcess("RawDataManagerProcess", PRIORITY, STACK_SIZE, 1) {}

RawDataManagerProcess::~RawDataManagerProcess() = default;

void RawDataManagerProcess::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}

void RawDataManagerProcess::NotifySignalMonitors(uint16_t) {}

void RawDataManagerProcess::NotifyScanMonitors(uint16_t) {}
