#include "SolenoidValveProcess.h"

#include "AbortSignal.h"
#include "OpSeqAction.h"
#include "SolenoidValveDeviceNotAborting.h"
#include "TimeOverSignal.h"

SolenoidValveProcess::SolenoidValveProcess(SolenoidValveDeviceNotAborting& device)
    : OpSeqDeviceProcess(SolenoidValveDeviceNotAborting::NAME, true, SolenoidValveDeviceNotAborting::PRIORITY),
      device(device)
{
    addDevice(&device);
}

void SolenoidValveProcess::sigHandler(SigBase* signal)
{
    if (auto* action = signalCast<OpSeqAction>(signal))
        device.sigHandler(action);
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
        device.timeOver(expiry);
    else
        OpSeqDeviceProcess::sigHandler(signal);
}

void SolenoidValveProcess::DefaultAbortHandler(AbortSignal* signal) { device.abortHandler(signal); }
